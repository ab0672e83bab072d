// The form launcher: opens every screen of the main screen (a record screen,
// report menu, dashboard or demonstration, as a frame or form in a new tab or
// inside a container, or a form shown modally) from a side-menu option or a
// table and form name. It derives the class from the option by the
// form-launch convention, re-uses the tab that already shows the option,
// asks the administrator password of master options, checks the user's
// access permission and the open-tab limit, and hands the new screen what it
// is to do through the session fields and its hidden state edits.
//
// The main screen owns the launcher's tabs and frames; the launcher reaches
// the rest of the main screen through the hooks it is given.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/SharedTypes.h"
#include "platform/ui/Component.h"

namespace ui {
class Control;
class Form;
class TreeMenu;
}  // namespace ui

namespace core {
struct rgSide_Menu;
}

namespace shell {

// What the form-launch convention makes of an option.
struct TOVLaunchTarget {
  std::string className;    // "" when the option opens nothing
  std::string linkedName;   // the table of a record screen, else the form
  std::string accessName;   // the permission column
  std::string tableSearch;  // the table as the screen searches it
  bool tableSearchSet = false;
  std::string keyTable;  // the table whose key is looked up; "" none
  bool modal = false;
  bool notRecord = false;  // a form or report, not a record screen
};

// The convention for a side-menu record's table text and restriction field.
TOVLaunchTarget ov_LaunchTargetOfOption(std::string_view pTable,
                                        std::string_view pRestrictionField);
// The convention on the routes without a menu record.
TOVLaunchTarget ov_LaunchTargetOfCall(std::string_view pTableName, std::string_view pFormFrameName,
                                      bool pIsMenuReport, bool pIsModal);
// The class of the one screen that every basic table opens.
inline constexpr std::string_view kBasicTableClass = "TfrmCadBasics";
// The basic tables open one shared screen.
std::string ov_BasicTableClass(const TOVLaunchTarget& target);

// The main screen as the launcher uses it.
struct TOVLauncherHost {
  ui::Form* mainForm = nullptr;              // owns the tabs and the frames
  std::function<void()> menuToggle;          // opens or closes the side menu
  std::function<void()> updateMainControls;  // re-places the work area
  ui::EventHandler tabClose;                 // close handler of launched tabs
  // The number of the last screen named, kept for the session's life: a
  // screen's number is the page count, or one past the last number when a
  // closed tab would give a name again.
  int* lastScreenNumber = nullptr;
};

class TOVFormLauncher {
 public:
  explicit TOVFormLauncher(TOVLauncherHost host) : host_(std::move(host)) {}

  void ov_AddFormFrameInTab(ui::TreeMenu* pMenu, const std::string& pFormFrameTitle,
                            const std::string& pTableName, const std::string& pFormFrameName,
                            bool pIsMenuReport, bool pIsModal,
                            core::TOVAddFormParamType pCallFormOp, int pRecord,
                            ui::Control* pParent, bool pSync, bool pCloseMenu);

 private:
  TOVLauncherHost host_;
};

// The text of an HTML caption inside its "<span>", trimmed; the whole text
// when it has none.
std::string ov_SpanCaption(std::string_view pCaption);

}  // namespace shell
