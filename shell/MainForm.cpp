/*
 * Builds and runs the main screen that follows the log-in. UniFormCreate turns away any session
 * whose log-in was not processed. For the rest, it sizes the form to the browser and fills the
 * header, the side menu, the notifications panel and the colours from the session state reached
 * through state() and services(). The screen then goes through BeforeShow (layout render), Show
 * (tick and tour reset) and AfterShow (dashboard tab and focus). Menu entries open in tabs through
 * a TOVFormLauncher built for each call over this form's callbacks, and resizes and tab closes lay
 * the tabs out again. Several Tag fields serve as small flags or saved positions: the
 * notifications panel (open or closed), the form (full screen), and the search box (the button's
 * left).
 */
#include "shell/MainForm.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/Constants.h"
#include "core/DatabaseFailure.h"
#include "core/InterfaceHelpers.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Colors.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/TreeMenu.h"
#include "shell/FormLauncher.h"
#include "shell/GuidedTour.h"
#include "shell/MainFormScripts.h"
#include "shell/MainScreenGeometry.h"
#include "shell/SettingsScreen.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/LayoutEntry.h"

namespace shell {

namespace {

// Dereferences what core::mm() returns, so it needs a session whose module state exists.
core::Tmm& state() {
  return *core::mm();
}
core::tdm_ov& services() {
  return *core::dm_ov();
}

// A name that does not parse leaves the control's colour as it is, so an empty or unknown setting
// keeps the design colour.
void paint(ui::Control& control, const std::string& colour) {
  if (auto c = base::colorFromName(colour)) control.Color = *c;
}

// The first entry of the menu that opens a screen and is shown: no group,
// enabled, visible with all its groups.
ui::TreeNode* firstEntryShown(const std::vector<std::unique_ptr<ui::TreeNode>>& nodes) {
  // Depth-first in menu order: a hidden node skips its whole group, and a group with no shown
  // entry lets the search go on to the next sibling. Example: roots [hidden A, group B with no
  // shown leaf, enabled C] give C.
  for (const auto& node : nodes) {
    if (!node->Visible) continue;
    if (node->HasChildren()) {
      if (ui::TreeNode* entry = firstEntryShown(node->children())) return entry;
    } else if (node->isEnabledInTree()) {
      return node.get();
    }
  }
  return nullptr;
}

// A missing or non-numeric parameter reads as 0, so a resize event without a width stores a width
// of 0.
int paramInt(const ui::EventArgs& args, std::string_view name) {
  auto value = base::parseInt(args.param(name));
  return value ? static_cast<int>(*value) : 0;
}

// Steady-clock milliseconds cut to 32 bits, so the value wraps after about 49.7 days; only the
// difference between two ticks carries meaning.
std::uint32_t tickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The administrator's password opens the settings. Its digest is a setting of
// the configuration file, read at each try so that a change counts at once;
// the shipped password opens nothing.
core::AdminPasswordCheck settingsPasswordCheck(const std::string& password) {
  const std::string wanted =
      core::adminCredentials(ui::serverModule()->filesFolderPath()).passwordDigest;
  return core::checkAdminPassword(password, wanted, "the settings box");
}

// The administrator may now edit the settings (and the translation files)
// for the rest of the session.
void openSettingsScreen() {
  core::mm()->varB_SettingsAccess = true;
  frmThemes()->ShowModal([](int) {});
}

// The notifications panel drops below its button, whose right edge keeps its
// design distance from the work area's right edge.
void placeNotifications(TMainForm& form, int top) {
  auto& panel = form.part<ui::Control>("paNotifications");
  auto& button = form.part<ui::Control>("btnNotifications");
  auto& bar = form.part<ui::Control>("paLayoutTopo");
  auto& work = form.part<ui::Control>("paBackGround");
  // Keeps the button's distance from the bar's right edge. Example: work area Left 220 and Width
  // 1000, bar Width 1200, button Left 1100: the distance is 100, so the button sits at 1120; a
  // 300-wide panel gets Left 860.
  const int buttonLeft = work.Left + work.Width - (bar.Width - button.Left);
  panel.Left = buttonLeft - panel.Width + 40;
  panel.Top = top;
}

}  // namespace

TMainForm::TMainForm(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TMainForm::staticClassInfo() {
  using T = TMainForm;
  // A function-local static, built on the first call and reused after it; each handler name binds
  // the name the form definition uses to a member.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TMainForm", &ui::Form::staticClassInfo())
          .definition("shell/MainForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormBeforeShow", &T::UniFormBeforeShow)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormAfterShow", &T::UniFormAfterShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("UniFormScreenResize", &T::UniFormScreenResize)
          .handler("btnMenuClick", &T::btnMenuClick)
          .handler("btnCfgClick", &T::btnCfgClick)
          .handler("labbtnExitClick", &T::labbtnExitClick)
          .handler("btnNotificationsClick", &T::btnNotificationsClick)
          .handler("paCalendarClick", &T::paCalendarClick)
          .handler("paEmailClick", &T::paEmailClick)
          .handler("paMessagesClick", &T::paMessagesClick)
          .handler("paPaymentsClick", &T::paPaymentsClick)
          .handler("paTicketsClick", &T::paTicketsClick)
          .handler("paTodoClick", &T::paTodoClick)
          .handler("SearchEditChange", &T::SearchEditChange)
          .handler("SearchEditExit", &T::SearchEditExit)
          .handler("SearchEditKeyDown", &T::SearchEditKeyDown)
          .handler("SearchEditKeyUp", &T::SearchEditKeyUp)
          .handler("btnSearchClick", &T::btnSearchClick)
          .handler("UniTreeMainMenuClick", &T::UniTreeMainMenuClick)
          .handler("UniTreeMainMenuKeyDown", &T::UniTreeMainMenuKeyDown)
          .handler("pgGeneralChangeValue", &T::pgGeneralChangeValue)
          .handler("labAppVersionClick", &T::labAppVersionClick)
          .handler("labFullScrClick", &T::labFullScrClick)
          .handler("btnPriorClick", &T::btnPriorClick)
          .handler("btnNextClick", &T::btnNextClick)
          .handler("btnTourClick", &T::btnTourClick)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .handler("TabSheetClose", &T::TabSheetClose)
          // The screen update of the layout toolkit re-places the work area
          // through this name.
          .handler("ov_UpdateMainControls", &T::updateMainControlsEvent)
          .build();
  return info;
}

// Falls back to the current session. Returns the first root that is a TMainForm and not closing,
// or null when there is no session or no such form.
TMainForm* MainForm(ui::Session* session) {
  ui::Session* s = session ? session : ui::Session::current();
  if (!s) return nullptr;
  for (const auto& root : s->roots())
    if (auto* form = dynamic_cast<TMainForm*>(root.get()); form && !form->closing()) return form;
  return nullptr;
}

// ---- creation and show ----

void TMainForm::UniFormCreate(ui::Component*) {
  core::Tmm& m = state();
  core::tdm_ov& dm = services();
  ui::Session& s = *ui::Session::current();
  // Only a session that logged in gets the main screen.
  if (!m.varB_LoginProcessed) {
    // The session ends and the throw leaves creation early, so none of the set-up below runs.
    s.terminate();
    throw ui::EAbort();
  }
  const bool rtl = s.rightToLeft();

  // Kept in the shared state so that code outside this form reaches the tab pages.
  m.oPgGeneral = &part<ui::PageControl>("pgGeneral");
  // The tab strip panel shows only when the setting is exactly "OFF".
  part<ui::Control>("paBS_Tabs").Visible = m.CONFIG_LAYOUT_TAB_OFF == "OFF";
  auto& frame = part<ui::HTMLFrame>("htmlFrame");
  setEventFrame(&frame);
  m.varC_JSNAME_HTMLFRAME = frame.JSName();

  // A session size of 0 or less falls back to the form's design size.
  m.varI_ScreenWidth = s.screenWidth() > 0 ? s.screenWidth() : Width;
  m.varI_ScreenHeight = s.screenHeight() > 0 ? s.screenHeight() : Height;
  dm.ov_GetDeviceType();
  // The screen fills the browser from the start: the work area is placed
  // against this size.
  const ScreenSize size =
      mainScreenSize(m.varI_ScreenWidth, m.varI_ScreenHeight, m.varB_Mobile_Screen_Landscape);
  Width = size.width;
  Height = size.height;

  applyMenuLayout();
  // Read after applyMenuLayout; the menu panel's Tag is kept as text.
  m.MNU_STATE = std::to_string(part<ui::Control>("paLayoutMainMenu").Tag);

  // The header: product, version, user and company, shown as text.
  auto& appName = part<ui::Label>("labAppName");
  auto& version = part<ui::Label>("labAppVersion");
  auto& user = part<ui::Label>("labUser");
  auto& company = part<ui::Label>("labCompanyName");
  appName.Caption = "ORVENTAPLISTO";
  version.Caption = "v." + core::FileVersion() + " [ " + m.CONFIG_APP_TYPE + " ]";
  // The layout pass draws label captions as HTML: data goes in escaped.
  user.TextConversionHTML = true;
  user.Caption = base::htmlEscape(m.vUserName);
  company.TextConversionHTML = true;
  company.Caption = base::htmlEscape(m.varC_CompanyName);
  company.AddCls(rtl ? "align-label-right-center" : "align-label-left-center");
  company.AddCls("ov-header-title");
  version.AddCls("ov-pulse");

  // Added before the two client click handlers below, which call launchIntoFullscreen and
  // exitFullscreen in the browser.
  s.addScript(fullScreenScript());
  part<ui::Label>("labFullScr").ClientEvents["click"] =
      "function(sender){launchIntoFullscreen(document.documentElement);}";
  part<ui::Label>("labFullScrExit").ClientEvents["click"] = "function(sender){exitFullscreen();}";

  m.varI_TabIni = 0;
  m.varI_TabEnd = 1;
  auto& notifications = part<ui::Control>("paNotifications");
  notifications.Visible = false;
  // Placed under the top bar while hidden; btnNotificationsClick places it again before sliding it
  // in.
  placeNotifications(*this, part<ui::Control>("paLayoutTopo").Height);
  part<ui::Control>("UniTreeMainMenu").AddCls("treemenufullwidth");
  part<ui::Control>("btnFloatingFAB").AddCls("bringtofront");
  for (const char* cls : {"bringtofront", "transp-obj-0", "shadow-obj-tour"})
    notifications.AddCls(cls);
  // The tour's overlay covers the side menu too.
  part<ui::Control>("paTourTransp").AddCls("bringtofront");

  auto& userPanel = part<ui::Control>("paLayoutBgUser");
  userPanel.AlignWithMargins = true;
  userPanel.Margins.Left = 0;
  // The 20-pixel top gap appears only when the user background setting is "ON".
  userPanel.Margins.Top = m.CONFIG_LAYOUT_USER_BG == "ON" ? 20 : 0;
  userPanel.Margins.Right = 0;
  userPanel.Margins.Bottom = 0;
  part<ui::Control>("bsTabs_Main")
      .AddCls(rtl ? "align-label-right-center" : "align-label-left-center");

  // A missing or unreadable icon is caught, and creation goes on without it.
  try {
    part<ui::Image>("imgAppIcon")
        .LoadFromFile(ui::serverModule()->filesFolderPath() + "images/icon_mainmenu.png");
  } catch (const std::exception&) {
    // The product runs without its menu icon.
  }
  auto& picture = part<ui::Label>("imgUser");
  // The avatar is resolved against the pictures URL under the start folder.
  picture.Caption =
      userPictureHtml(m.varC_User_Avatar, core::startFolder() + std::string(kUserPicturesUrl));
  for (ui::Label* label : {&user, &appName}) {
    label->AddCls("shadow-text");
    label->AddCls("unselectable");
  }
  appName.AddCls("ov-font-light");

  // Reset to 200 empty slots before translation and the menu build.
  m.varA_FSideMenu.assign(200, core::rgSide_Menu{});
  // Captions and messages are translated before the menu build and the welcome toaster use them.
  toolkit::ov_Translate(this, nullptr, "", m.CONFIG_LANGUAGE);
  core::ov_ConfigTranslateMessages();
  m.varI_NumMenu = 1;

  buildMenu("");

  dm.ov_ShowToaster("info", m.MSG_WELCOME + m.vUserName + " !", false, "pinItUp", 2000);

  paint(*this, m.CONFIG_LAYOUT_BG_COLOR);
  paint(part<ui::Control>("paBS_Tabs"), m.CONFIG_LAYOUT_BG_COLOR);
  paint(part<ui::Control>("sboxGridBlock"), m.CONFIG_LAYOUT_BG_COLOR);
  paint(part<ui::Control>("paLayoutLogo"), m.CONFIG_LAYOUT_MENU_LOGO_BG_COLOR);
  if (auto c = base::colorFromName(m.CONFIG_LAYOUT_MENU_LOGO_FONT_COLOR)) appName.Font.Color = *c;

  ov_UpdateFloatButton();

  // The tour button shows only when a tour file for this form's Name exists in the files folder.
  part<ui::Control>("btnTour").Visible =
      std::filesystem::exists(tourFilePath(ui::serverModule()->filesFolderPath(), Name));
}

void TMainForm::UniFormBeforeShow(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TMainForm::UniFormShow(ui::Component*) {
  core::Tmm& m = state();
  // Each show restarts the tick count and puts the guided tour back at step 0.
  m.varDW_LastTick = tickCount();
  m.varI_GuideTourSeq = 0;
}

// Runs once the screen is in the browser.
void TMainForm::UniFormAfterShow(ui::Component*) {
  // The work area scrolls to the top before the dashboard is added to the first tab.
  toolkit::ov_ScrollTop(&part<ui::Control>("paGeral"));
  // The first tab shows the dashboard.
  ov_AddFormFrameInTab(nullptr, "DashBoard", "", "DashboardECOMMERCE", false, false, core::aftNone,
                       0, &part<ui::Control>("tabDashBoard"), false, false);
  // The keys work from the log-in on: the screen's first stop takes them.
  services().ov_SetFocus(this);
}

void TMainForm::UniFormReady(ui::Component*) {}

void TMainForm::UniFormKeyDown(ui::Component*, ui::EventArgs&) {}

// Order matters here: store the new size, let the screen update return the menu control, size and
// place the form, then re-place the main controls, fit the forms to the menu, and lay out the
// tabs. EAbort passes through, and any other failure becomes an error box.
void TMainForm::UniFormScreenResize(ui::Component*, ui::EventArgs& args) {
  core::Tmm& m = state();
  core::tdm_ov& dm = services();
  try {
    m.varI_ScreenWidth = paramInt(args, "width");
    m.varI_ScreenHeight = paramInt(args, "height");
    ui::Control* menu = dm.ov_ScreenUpdate(true);
    const ScreenSize size =
        mainScreenSize(m.varI_ScreenWidth, m.varI_ScreenHeight, m.varB_Mobile_Screen_Landscape);
    Width = size.width;
    Height = size.height;
    Left = 0;
    Top = 0;
    ov_UpdateMainControls();
    toolkit::ov_AdjustFormsSize(menu, true);
    relayoutActiveTab();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    dm.ov_ShowError(std::string("ScreenResize <br><br>") + e.what(), 360, 360);
  }
}

// ---- the side menu ----

void TMainForm::buildMenu(const std::string& search) {
  // The trimmed text is remembered even when the build fails, so filterMenu will not retry the
  // same search.
  menuSearch_ = base::trim(search);
  try {
    services().ov_BuildMainMenu(search, &part<ui::TreeMenu>("UniTreeMainMenu"));
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    services().ov_ShowError("Failed to create menus: " + core::ov_ErrorHtml(e, "menus"), 360, 360);
  }
}

// Opened by keys, the menu takes the focus: the next keys walk its entries.
void TMainForm::btnMenuClick(ui::Component*, ui::EventArgs& args) {
  ov_MainMenuClick();
  // The focus moves only when keys opened the menu and it ended up open, not when the same click
  // closed it.
  if (args.param("keys") == "true" && menuOpen())
    services().ov_SetFocus(&part<ui::TreeMenu>("UniTreeMainMenu"));
}

void TMainForm::UniTreeMainMenuClick(ui::Component*, ui::EventArgs& args) {
  openMenuEntry(args.param("keys") == "true");
}

void TMainForm::UniTreeMainMenuKeyDown(ui::Component*, ui::EventArgs& args) {
  closeMenuByEscape(args);
}

void TMainForm::closeMenuByEscape(const ui::EventArgs& args) {
  constexpr int kEscape = 27;
  // 27 is Escape. Any other key, or a menu that is already closed, does nothing.
  if (args.key != kEscape || !menuOpen()) return;
  ov_MainMenuClick();
  services().ov_SetFocus(&part<ui::Control>("btnMenu"));
}

// The screen of the menu's selected entry; one opened by keys takes the
// focus in its first field, for the next keys to work in it, even when it
// was shown already (the menu closed over it leaves the focus nowhere a
// person sees).
void TMainForm::openMenuEntry(bool byKeys) {
  auto& pages = part<ui::PageControl>("pgGeneral");
  auto& tree = part<ui::TreeMenu>("UniTreeMainMenu");
  // (A group's row opens or closes the group: the focus stays on it.)
  const ui::TreeNode* entry = tree.Selected();
  // Only a leaf counts as a screen, so a group row never gets the focus script.
  const bool screen = entry && !entry->HasChildren();
  // Opens the tree's selected entry with sync and close-menu both on.
  ov_AddFormFrameInTab(&tree, "", "", "", false, false, core::aftNone, 0, nullptr, true, true);
  // The focus script goes out only when keys opened a screen and some tab is active.
  if (ui::TabSheet* shown = pages.ActivePage(); byKeys && screen && shown)
    if (ui::Session* s = ui::Session::current())
      s->addScript(core::firstFieldFocusScript(shown->JSName()));
}

void TMainForm::ov_AddFormFrameInTab(ui::TreeMenu* pMenu, const std::string& pFormFrameTitle,
                                     const std::string& pTableName,
                                     const std::string& pFormFrameName, bool pIsMenuReport,
                                     bool pIsModal, core::TOVAddFormParamType pCallFormOp,
                                     int pRecord, ui::Control* pParent, bool pSync,
                                     bool pCloseMenu) {
  // A launcher is built for each call; lastScreenNumber_ is passed by address, so the screen count
  // lasts beyond this call.
  TOVFormLauncher launcher(
      TOVLauncherHost{this, [this] { ov_MainMenuClick(); }, [this] { ov_UpdateMainControls(); },
                      [this](ui::Component& sender, ui::EventArgs&) { TabSheetClose(&sender); },
                      &lastScreenNumber_});
  launcher.ov_AddFormFrameInTab(pMenu, pFormFrameTitle, pTableName, pFormFrameName, pIsMenuReport,
                                pIsModal, pCallFormOp, pRecord, pParent, pSync, pCloseMenu);
}

// The menu narrows to what is typed in the search box; Enter opens the
// first entry left, as a click on it does.
void TMainForm::SearchEditKeyUp(ui::Component*, ui::EventArgs&) {
  filterMenu();
}

void TMainForm::SearchEditKeyDown(ui::Component*, ui::EventArgs& args) {
  closeMenuByEscape(args);
  // 13 is Enter. Escape has already been handled above and may have closed the menu.
  if (args.key != 13) return;
  filterMenu();
  // With an empty search, Enter only refreshes the menu and opens nothing.
  if (menuSearch_.empty()) return;
  auto& tree = part<ui::TreeMenu>("UniTreeMainMenu");
  if (ui::TreeNode* entry = firstEntryShown(tree.Items.roots())) {
    tree.Selected(entry);
    openMenuEntry(true);
  }
}

void TMainForm::filterMenu() {
  const std::string search = base::trim(part<ui::Edit>("SearchEdit").Text);
  // Unchanged trimmed text skips the rebuild, so keys such as arrows or Shift do not rebuild the
  // menu.
  if (search == menuSearch_) return;
  // Lets several groups stay expanded while the menu is filtered; SearchEditExit turns single
  // expand back on.
  part<ui::TreeMenu>("UniTreeMainMenu").SingleExpand = false;
  buildMenu(search);
}

void TMainForm::SearchEditChange(ui::Component*) {
  // Only clearing the box rebuilds here; other edits wait for the key-up.
  if (base::trim(part<ui::Edit>("SearchEdit").Text).empty()) buildMenu("");
}

void TMainForm::btnSearchClick(ui::Component*) {
  auto& button = part<ui::Control>("btnSearch");
  auto& box = part<ui::Control>("paSearchEdit");
  // Saves the button's left so that SearchEditExit slides it back there.
  box.Tag = button.Left;
  toolkit::ov_jQueryAnimate(&box, "width", "95%", "200", "", "", "", "", "", "");
  toolkit::ov_Anim(&button, "left", "-200", "0.8", core::TOVGSAPEase::gsEaseBack, "",
                   core::TOVGSAPEaseType::gsEaseTypeOut, "", "");
  services().ov_SetFocus(&part<ui::Control>("SearchEdit"));
}

void TMainForm::SearchEditExit(ui::Component*) {
  auto& button = part<ui::Control>("btnSearch");
  auto& box = part<ui::Control>("paSearchEdit");
  toolkit::ov_jQueryAnimate(&box, "width", "", "250", "", "", "", "", "", "");
  // Slides the button back to the left saved in box.Tag; without a prior search click, box.Tag
  // still holds its design value.
  toolkit::ov_Anim(&button, "left", std::to_string(box.Tag), "0.8", core::TOVGSAPEase::gsEaseBack,
                   "", core::TOVGSAPEaseType::gsEaseTypeOut, "", "");
  part<ui::TreeMenu>("UniTreeMainMenu").SingleExpand = true;
}

// ---- tabs ----

void TMainForm::pgGeneralChangeValue(ui::Component*) {
  try {
    auto& pages = part<ui::PageControl>("pgGeneral");
    auto& tree = part<ui::TreeMenu>("UniTreeMainMenu");
    // A tab Tag above 0 holds its menu node's id; the node is selected so the menu follows the
    // tab.
    if (ui::TabSheet* active = pages.ActivePage(); active && active->Tag > 0)
      if (ui::TreeNode* node = tree.Items.FindById(active->Tag)) tree.Selected(node);
    paint(part<ui::Control>("paBackGround"), state().CONFIG_LAYOUT_BG_COLOR);
  } catch (const std::exception&) {
    // A tab change never fails for the user.
  }
}

void TMainForm::TabSheetClose(ui::Component* sender) {
  try {
    auto* sheet = dynamic_cast<ui::TabSheet*>(sender);
    if (!sheet) return;
    auto& tree = part<ui::TreeMenu>("UniTreeMainMenu");
    ui::TreeNode* node = sheet->Tag > 0 ? tree.Items.FindById(sheet->Tag) : nullptr;
    // Clears the node's Data link to the closed tab. The sheet itself is only hidden below, not
    // freed.
    if (node) node->Data = 0;
    sheet->TabVisible = false;
    sheet->Visible = false;
    // A selected node of the closed tab is deselected, so a later click on it counts as a new
    // choice.
    if (node && tree.Selected() == node) tree.Selected(nullptr);
    relayoutActiveTab();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    services().ov_ShowSweetAlertError(std::string("TabSheetClose<br><br>") + e.what());
  }
}

// A screen in a tab that sizes itself from the space beside the menu (a
// dashboard) keeps an OnScreenResize handler: it runs for every tab, shown or
// not, since a hidden tab would otherwise come back in its old widths. The
// active tab's other screens get the block layout.
void TMainForm::relayoutActiveTab() {
  auto& pages = part<ui::PageControl>("pgGeneral");
  const ui::TabSheet* active = pages.ActivePage();
  ui::Component* screen = this;
  // Collects the frames of every page in page order; the active page's last frame becomes the
  // screen, and without one the screen is the form itself.
  std::vector<std::pair<ui::Frame*, bool>> frames;  // and whether it is the active tab's
  for (int i = 0; i < pages.PageCount(); ++i)
    for (ui::Control* child : pages.Pages(i)->Controls())
      if (auto* frame = dynamic_cast<ui::Frame*>(child)) {
        frames.emplace_back(frame, pages.Pages(i) == active);
        if (frames.back().second) screen = frame;
      }
  bool screenLaidOut = false;
  for (auto [frame, shown] : frames)
    if (const ui::EventHandler* relayout = frame->findEvent("OnScreenResize")) {
      ui::EventArgs args;
      (*relayout)(*frame, args);
      screenLaidOut = screenLaidOut || shown;
    }
  // Example: a hidden dashboard tab with a handler and an active tab without one. The handler
  // runs, screenLaidOut stays false, and the active frame gets the block layout.
  if (!screenLaidOut) services().ov_ResizeBlocks(screen, true, true, false);
  toolkit::ov_UpdateFormsInsideContainers();
}

// ---- top bar ----

void TMainForm::btnCfgClick(ui::Component*) {
  core::Tmm& m = state();
  core::tdm_ov& dm = services();
  dm.ov_ShowInputBox("Admin Access", "Admin Password", "", "", "", true);
  // The box's answer is read from the shared result field right after the box is shown.
  const core::AdminPasswordCheck check = settingsPasswordCheck(m.varC_InputBox_Result1);
  // Accepted opens the settings; a positive wait shows how long to wait before the next try;
  // anything else reports a wrong password.
  if (check.accepted)
    openSettingsScreen();
  else if (check.wait > 0)
    dm.ov_ShowWarning(core::waitMessage(m.MSG_LOGIN_WAIT, check.wait), 360, 360);
  else
    dm.ov_ShowWarning(m.MSG_INVALID_PASSWORD, 360, 360);
  // The typed password does not stay in the shared state after the check.
  m.varC_InputBox_Result1.clear();
}

// Exit ends this session and sends the browser to "/", where a new session
// starts on the log-in screen.
void TMainForm::labbtnExitClick(ui::Component*) {
  // The session restarts before the form closes; without a session the form only closes.
  if (ui::Session* s = session()) s->restart();
  Close();
}

void TMainForm::btnNotificationsClick(ui::Component*) {
  auto& panel = part<ui::Control>("paNotifications");
  // A panel Tag of 1 means open and 0 means closed, so a second click closes the panel.
  if (panel.Tag != 0) {
    ov_CloseNotifications();
    return;
  }
  auto& button = part<ui::Control>("btnNotifications");
  placeNotifications(*this, panel.Top);
  // Starts above the view, 20 pixels past the button's height, then animates down to 6 pixels
  // under the button.
  panel.Top = -button.Height - 20;
  panel.Visible = true;
  panel.Tag = 1;
  animateNotifications(button.Top + button.Height + 6, 1);
}

void TMainForm::ov_CloseNotifications() {
  auto& panel = part<ui::Control>("paNotifications");
  panel.Tag = 0;
  // Animates to 20 under the button's top with opacity 0; the panel stays Visible, only faded.
  animateNotifications(part<ui::Control>("btnNotifications").Top + 20, 0);
}

void TMainForm::animateNotifications(int y, int opacity) {
  // Example: y 66 and opacity 1 give "…animate({ duration: 400, to: { y:66, opacity: 1 } } );".
  ui::Session::current()->addScript(
      part<ui::Control>("paNotifications").JSName() + ".animate({ duration: " + "400" +
      ", to: { y:" + std::to_string(y) + ", opacity: " + std::to_string(opacity) + " } } );");
}

void TMainForm::paCalendarClick(ui::Component*) {
  ov_CloseNotifications();
}
void TMainForm::paEmailClick(ui::Component*) {
  ov_CloseNotifications();
}
void TMainForm::paMessagesClick(ui::Component*) {
  ov_CloseNotifications();
}
void TMainForm::paPaymentsClick(ui::Component*) {
  ov_CloseNotifications();
}
void TMainForm::paTicketsClick(ui::Component*) {
  ov_CloseNotifications();
}
void TMainForm::paTodoClick(ui::Component*) {
  ov_CloseNotifications();
}

void TMainForm::ov_UpdateFloatButton() {
  auto& fab = part<ui::HTMLFrame>("btnFloatingFAB");
  // The width is zeroed before the HTML is set.
  fab.Width = 0;
  fab.HTML = floatButtonHtml();
}

// ---- side-menu bottom ----

void TMainForm::labAppVersionClick(ui::Component*) {
  part<ui::Control>("labAppVersion").RemoveCls("ov-pulse");
}

void TMainForm::labFullScrClick(ui::Component*) {
  auto& enter = part<ui::Control>("labFullScr");
  auto& leave = part<ui::Control>("labFullScrExit");
  // The form's Tag toggles the full-screen state: at 1 the exit label takes the enter label's
  // place, and at 0 the reverse.
  Tag = Tag == 0 ? 1 : 0;
  ui::Control& hidden = Tag == 1 ? enter : leave;
  ui::Control& shown = Tag == 1 ? leave : enter;
  hidden.Visible = false;
  shown.Left = hidden.Left;
  shown.Visible = true;
}

// ---- the guided tour ----

namespace {

void hideTourArrows(TMainForm& form) {
  // Every tour step starts with all four arrows hidden.
  for (const char* name : {"labImgUp", "labImgDown", "labImgLeft", "labImgRight"})
    form.part<ui::Control>(name).Visible = false;
}

}  // namespace

void TMainForm::btnTourClick(ui::Component* sender) {
  hideTourArrows(*this);
  // The tour starts from step 0; next and prior move the step by one, with no bounds checked here.
  state().varI_GuideTourSeq = 0;
  services().ov_NextTour(sender, this);
}

void TMainForm::btnNextClick(ui::Component*) {
  hideTourArrows(*this);
  ++state().varI_GuideTourSeq;
  services().ov_ShowTour(this);
}

void TMainForm::btnPriorClick(ui::Component*) {
  hideTourArrows(*this);
  --state().varI_GuideTourSeq;
  services().ov_ShowTour(this);
}

}  // namespace shell
