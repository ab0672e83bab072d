/*
 * Drives the launcher host form of the test application. FormCreate translates the messages, logs
 * the administrator in, and fills the main module's side-menu array and the tree menu from one
 * option list, then builds the launcher over this form. A tree click goes to the launcher, which
 * opens the chosen screen in a tab of pgGeneral, and the handler times it. Other buttons time a
 * bare query, rerun the search of the active tab's record screen, report its current row and count
 * pings. Results land in labTime and labPing as short texts the tests read.
 */
#include "tests/coreapp/LauncherHostForm.h"

#include <chrono>
#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/data/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeMenu.h"
#include "records/frame/BaseRecordFrame.h"

namespace coreapp {

const ui::ClassInfo& TfrmLauncherHost::staticClassInfo() {
  using T = TfrmLauncherHost;
  // Built once, on the first call, and shared by every instance; the handler names must match the
  // definition file's event names.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLauncherHost", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untLauncherHost.form")
          .handler("FormCreate", &T::FormCreate)
          .handler("treeMenuClick", &T::treeMenuClick)
          .handler("btnPingClick", &T::btnPingClick)
          .handler("btnBareQueryClick", &T::btnBareQueryClick)
          .handler("btnSearchAgainClick", &T::btnSearchAgainClick)
          .handler("btnCurrentRowClick", &T::btnCurrentRowClick)
          .build();
  return info;
}

// Known by name to the application's choice of its first form.
[[maybe_unused]] const bool registered =
    (ui::RegisterClass(TfrmLauncherHost::staticClassInfo()), true);

namespace {

// One side-menu entry: the caption, the string copied into the record's Table (a table name, a
// suffixed table name or a "__link:" target), and whether it is a master option.
struct Option {
  const char* caption;
  const char* table;
  bool master;
};

// The first page of the holidays, as the grid shows it, for the benchmark.
constexpr const char* kFirstPage =
    "select data, descricao, codigo from feriados tab order by   tab.codigo DESC  limit 19";

// The first window of the holidays as the unpaged list reads it.
constexpr const char* kFirstWindow =
    "select data, descricao, codigo from feriados tab order by   tab.codigo DESC  limit 100 "
    "offset 0";

// Elapsed whole microseconds, truncated by duration_cast, on the monotonic clock, so wall-clock
// changes do not skew the figures.
long long microsecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// The benchmark's figures: "click <us>", "ready <us>", "bare <us>".
void showTime(ui::Component* form, const std::string& text) {
  // Does nothing when the form is null or has no component named labTime that is a label.
  if (auto* label = form ? dynamic_cast<ui::Label*>(form->FindComponent("labTime")) : nullptr)
    label->Caption = text;
}

std::string nodeText(const std::string& caption) {
  // The same markup goes into the side-menu record and the tree node, so the two texts stay
  // identical.
  return "<i class=\"fas fa-circle\"></i><span>" + caption + "</span>";
}

}  // namespace

void TfrmLauncherHost::FormCreate(ui::Component*) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  core::ov_ConfigTranslateMessages();
  // Logs in with the seeded administrator's credentials before any screen can be opened from the
  // menu.
  dm->ov_ProcessLogin("admin@example.com", "admin", false);

  auto* pages = dynamic_cast<ui::PageControl*>(FindComponent("pgGeneral"));
  auto* tree = dynamic_cast<ui::TreeMenu*>(FindComponent("UniTreeMainMenu"));
  // The main module keeps the page control as oPgGeneral; the handlers below find the same control
  // again by name.
  m->oPgGeneral = pages;
  // The part after the double underscore in "feriados__FERIADOSFIRST" and its siblings matches the
  // class names of the test holiday screens in RecordScreensForm.cpp; "__TESTENAOEXISTE" names no
  // registered screen.
  const Option options[] = {
      {"Feriados", "feriados", false},
      {"Sem Tela", "__TESTENAOEXISTE", false},
      {m->MNU_TOOLS_UPDATE.c_str(), "__link:https://update.orventaplisto.example/", false},
      {"Mestre", "feriados", true},
      {"Tela 2", "feriados", false},
      {"Tela 3", "feriados", false},
      {"Tela 4", "feriados", false},
      {"Tela 5", "feriados", false},
      {"Tela 6", "feriados", false},
      {"Feriados 3", "feriados__FERIADOSFIRST", false},
      {"Feriados 19", "feriados__FERIADOSPAGE", false},
      {"Feriados Lista", "feriados__FERIADOSLIST", false},
      {"Compostos", "tb_compoundpk", false},
  };
  // Resets the array to one default record before appending, so the options start at index 1: in
  // an empty tree, "Feriados" becomes tree item 0 and varA_FSideMenu[1], and "Compostos" becomes
  // item 12 and index 13.
  m->varA_FSideMenu.assign(1, core::rgSide_Menu{});
  for (const auto& option : options) {
    core::rgSide_Menu record;
    record.Option = nodeText(option.caption);
    record.Table = option.table;
    record.Master = option.master;
    record.CloseBtn = true;
    m->varA_FSideMenu.push_back(record);
    tree->Items.Add(nullptr, record.Option);
  }

  // Built only after the side menu and tree are filled; treeMenuClick calls through this optional.
  launcher_.emplace(shell::TOVLauncherHost{this, {}, {}, {}});
}

void TfrmLauncherHost::treeMenuClick(ui::Component*, ui::EventArgs&) {
  auto* tree = dynamic_cast<ui::TreeMenu*>(FindComponent("UniTreeMainMenu"));
  const auto start = std::chrono::steady_clock::now();
  // Only the tree identifies the chosen option; the other arguments are the same on every click.
  launcher_->ov_AddFormFrameInTab(tree, "", "", "", false, false, core::aftNone, 0, nullptr, true,
                                  true);
  // Also kept in lastClickMicros, so the figure can be read on the server as well as in labTime.
  lastClickMicros = microsecondsSince(start);
  showTime(this, "click " + std::to_string(lastClickMicros));
}

void TfrmLauncherHost::btnBareQueryClick(ui::Component* sender) {
  const auto start = std::chrono::steady_clock::now();
  data::Query query(&core::mm()->SQLConn);
  // The button named btnBareWindow runs the 100-row window; any other sender, or a null one, runs
  // the 19-row first page.
  query.SetSQL(sender && sender->Name == "btnBareWindow" ? kFirstWindow : kFirstPage);
  // Opened and closed at once, with no grid or screen, so the figure covers the query alone.
  query.Open();
  query.Close();
  showTime(this, "bare " + std::to_string(microsecondsSince(start)));
}

void TfrmLauncherHost::btnSearchAgainClick(ui::Component*) {
  auto* pages = dynamic_cast<ui::PageControl*>(FindComponent("pgGeneral"));
  ui::TabSheet* tab = pages ? pages->ActivePage() : nullptr;
  // With no page control or no active tab there is nothing to search.
  if (!tab) return;
  // Walks every component this form owns and runs the search on each record screen parented to the
  // active tab, passing the screen itself as the sender.
  for (const auto& owned : ownedComponents())
    if (auto* screen = dynamic_cast<records::TfrmBaseCRUD*>(owned.get());
        screen && screen->Parent() == tab)
      screen->btnSearchCRUDClick(screen);
}

// The open screen's current grid row as the server holds it, for the tests:
// "row <record number> <key>".
void TfrmLauncherHost::btnCurrentRowClick(ui::Component*) {
  auto* pages = dynamic_cast<ui::PageControl*>(FindComponent("pgGeneral"));
  ui::TabSheet* tab = pages ? pages->ActivePage() : nullptr;
  auto* label = dynamic_cast<ui::Label*>(FindComponent("labPing"));
  if (!tab || !label) return;
  for (const auto& owned : ownedComponents())
    if (auto* screen = dynamic_cast<records::TfrmBaseCRUD*>(owned.get());
        screen && screen->Parent() == tab && screen->sqlSearchMaster.Active()) {
      // A screen without a codigo field leaves the key empty, giving a caption such as "row 3 ".
      const data::Field* key = screen->sqlSearchMaster.FindField("codigo");
      label->Caption = "row " + std::to_string(screen->sqlSearchMaster.RecNo()) + " " +
                       (key ? key->AsString() : std::string());
    }
}

void TfrmLauncherHost::btnPingClick(ui::Component*) {
  auto* pages = dynamic_cast<ui::PageControl*>(FindComponent("pgGeneral"));
  // The count includes the dashboard tab: the third ping with two screens open reads "ping 3 tabs
  // 3", and "tabs 0" when no page control is found.
  if (auto* label = dynamic_cast<ui::Label*>(FindComponent("labPing")))
    label->Caption = "ping " + std::to_string(++pings_) + " tabs " +
                     std::to_string(pages ? pages->PageCount() : 0);
}

}  // namespace coreapp
