// TMainForm: the session's main screen, shown after the log-in screen closes
// with a chosen company. It holds the side menu (logo, user picture and name,
// menu search, tree menu, version and full-screen controls), the top bar
// (menu button, company, notifications, settings and exit), the main page
// control with the dashboard as its first tab and a pill bar over it, the
// notifications panel, the floating action button, the hidden HTML frame
// that browser scripts post to, and the guided-tour panel.
#pragma once

#include <stdexcept>
#include <string>

#include "core/SharedTypes.h"
#include "platform/ui/Forms.h"

namespace ui {
class Control;
class Session;
class TreeMenu;
}  // namespace ui

namespace shell {

class TMainForm : public ui::Form {
 public:
  explicit TMainForm(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- handlers bound in the definition ----
  void UniFormCreate(ui::Component* sender);
  void UniFormBeforeShow(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormAfterShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void UniFormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void btnMenuClick(ui::Component* sender, ui::EventArgs& args);
  void btnCfgClick(ui::Component* sender);
  void labbtnExitClick(ui::Component* sender);
  void btnNotificationsClick(ui::Component* sender);
  void paCalendarClick(ui::Component* sender);
  void paEmailClick(ui::Component* sender);
  void paMessagesClick(ui::Component* sender);
  void paPaymentsClick(ui::Component* sender);
  void paTicketsClick(ui::Component* sender);
  void paTodoClick(ui::Component* sender);
  void SearchEditChange(ui::Component* sender);
  void SearchEditExit(ui::Component* sender);
  void SearchEditKeyDown(ui::Component* sender, ui::EventArgs& args);
  void SearchEditKeyUp(ui::Component* sender, ui::EventArgs& args);
  void btnSearchClick(ui::Component* sender);
  void UniTreeMainMenuClick(ui::Component* sender, ui::EventArgs& args);
  void UniTreeMainMenuKeyDown(ui::Component* sender, ui::EventArgs& args);
  void pgGeneralChangeValue(ui::Component* sender);
  void labAppVersionClick(ui::Component* sender);
  void labFullScrClick(ui::Component* sender);
  void btnPriorClick(ui::Component* sender);
  void btnNextClick(ui::Component* sender);
  // The help entry: the screen's guided tour from its first step.
  void btnTourClick(ui::Component* sender);
  // The router of the events page scripts post to htmlFrame.
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);

  // ---- used by other screens ----
  // Opens a screen through the form launcher (FormLauncher.h), in a tab of
  // this screen's page control or inside pParent.
  void ov_AddFormFrameInTab(ui::TreeMenu* pMenu, const std::string& pFormFrameTitle,
                            const std::string& pTableName, const std::string& pFormFrameName,
                            bool pIsMenuReport, bool pIsModal,
                            core::TOVAddFormParamType pCallFormOp, int pRecord,
                            ui::Control* pParent, bool pSync, bool pCloseMenu);
  // Opens or closes the side menu as the menu button does.
  void ov_MainMenuClick();
  // Places the work area beside the side menu of the session's layout.
  void ov_UpdateMainControls();
  void ov_CloseNotifications();
  void ov_UpdateFloatButton();
  void ov_UpdateNotifications() {}
  // Close handler of the tabs opened from the menu.
  void TabSheetClose(ui::Component* sender);

  // The device's position as a page script last reported it.
  std::string cLatitude, cLongitude;

  // A component of the screen by name; throws when the definition lacks it.
  template <class T>
  T& part(const char* name) const;

 private:
  void updateMainControlsEvent(ui::Component*) { ov_UpdateMainControls(); }
  // The menu layout of the session's menu type, applied at creation.
  void applyMenuLayout();
  // The side menu from the menu definitions, filtered by a search text.
  void buildMenu(const std::string& search);
  // The side menu filtered by what the search box holds, when that changed.
  void filterMenu();
  // Whether the side menu shows its entries (a rail's are icons only).
  bool menuOpen() const;
  // Escape in the side menu closes it; the menu button takes the focus.
  void closeMenuByEscape(const ui::EventArgs& args);
  // Opens the screen of the menu's selected entry (see UniTreeMainMenuClick).
  void openMenuEntry(bool byKeys);
  // Animates the notifications panel to a height and opacity.
  void animateNotifications(int y, int opacity);
  // The block layout of the screens in the tabs after the space beside the
  // menu changed (a resize, the menu shown or hidden) or a tab closed.
  void relayoutActiveTab();

  // The number the launcher gave the last screen it named.
  int lastScreenNumber_ = 0;
  // The search text the side menu was last built for.
  std::string menuSearch_;
};

template <class T>
T& TMainForm::part(const char* name) const {
  auto* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error(std::string("the main screen has no ") + name);
  return *found;
}

// The session's main screen, or null before it is made.
TMainForm* MainForm(ui::Session* session = nullptr);

// Registers the main screen as the session's form after the log-in, and the
// browser libraries every page loads. Once at start, before the server runs.
void registerMainForm();

}  // namespace shell
