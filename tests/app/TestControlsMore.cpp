// Test forms of the further controls (tests/browser/controls_more.test.mjs):
// a form with a page control, tree menu, popup menu, timers, pickers, string
// grids and a status bar; a frame and a form that its buttons open in new
// tabs. Each handler writes what it saw into a label the test reads.
#include <string>

#include "platform/base/Text.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeMenu.h"
#include "tests/app/TestForms.h"

namespace testapp {

namespace {

using ui::ClassBuilder;

// A frame class with no handlers of its own; its controls come from the definition file, and
// btnOpenTabClick creates one of these to fill each new tab.
class TfraTestTab : public ui::Frame {
 public:
  using ui::Frame::Frame;
  static const ui::ClassInfo& staticClassInfo() {
    // A function-local static builds the class info once, on first call, with the frame's info as
    // parent, and every later call returns that same object.
    static const ui::ClassInfo info =
        ClassBuilder<TfraTestTab>("TfraTestTab", &ui::Frame::staticClassInfo())
            .definition("tests/app/untTestControlsFrame.form")
            .build();
    return info;
  }
  // Returning the static info lets code holding only a base reference find this class's
  // definition.
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// A form with no handlers, which btnFormTabClick shows inside a tab of its own.
class TfrmTestEmbedded : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ClassBuilder<TfrmTestEmbedded>("TfrmTestEmbedded", &ui::Form::staticClassInfo())
            .definition("tests/app/untTestControlsEmbedded.form")
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Writes a date-time as year-month-day with no zero padding, so the tenth of January 2024 gives
// "2024-1-10".
std::string ymd(double value) {
  ui::DateTimeParts p = ui::decodeDateTime(value);
  return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day);
}

class TfrmTestControls : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    using T = TfrmTestControls;
    // Each handler entry pairs an event name with a member function; the counters below keep their
    // values between events for as long as the form lives.
    static const ui::ClassInfo info =
        ClassBuilder<T>("TfrmTestControls", &ui::Form::staticClassInfo())
            .definition("tests/app/untTestControls.form")
            .handler("FormCreate", &T::FormCreate)
            .handler("btnOpenTabClick", &T::btnOpenTabClick)
            .handler("btnFormTabClick", &T::btnFormTabClick)
            .handler("btnMicroClick", &T::btnMicroClick)
            .handler("btnPopupClick", &T::btnPopupClick)
            .handler("btnTimerClick", &T::btnTimerClick)
            .handler("btnStatusClick", &T::btnStatusClick)
            .handler("btnReportClick", &T::btnReportClick)
            .handler("btnOnOtherClick", &T::btnOnOtherClick)
            .handler("pgMainChange", &T::pgMainChange)
            .handler("treeMenuClick", &T::treeMenuClick)
            .handler("mniClick", &T::mniClick)
            .handler("tmrOnceTimer", &T::tmrOnceTimer)
            .handler("tmrTickTimer", &T::tmrTickTimer)
            .handler("dtpDateChange", &T::dtpDateChange)
            .handler("speQtyChange", &T::speQtyChange)
            .handler("grdSelectCell", &T::grdSelectCell)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The tree gets two top-level nodes with children, then a third one that is disabled. Some
  // captions carry span or bold markup.
  void FormCreate(ui::Component*) {
    auto& items = find<ui::TreeMenu>("treeMenu")->Items;
    ui::TreeNode* records = items.Add(nullptr, "<span>Records</span>");
    records->IconCls = "fas fa-folder";
    items.Add(records, "<span>Clients</span>")->IconCls = "fas fa-user";
    items.Add(records, "<span>Suppliers</span>");
    ui::TreeNode* tools = items.Add(nullptr, "<b>Tools</b>");
    items.Add(tools, "Settings");
    items.Add(nullptr, "Locked")->Enabled = false;

    auto* date = find<ui::DateTimePicker>("dtpDate");
    date->DateFormat = "dd/MM/yyyy";
    // encodeDateTime yields an optional, and value_or(0) stands in when the parts are rejected, so
    // labDate always gets a caption.
    date->DateTime = ui::encodeDateTime({2024, 1, 10}).value_or(0);
    label("labDate")->Caption = "date " + ymd(date->DateTime);

    auto* grid = find<ui::StringGrid>("grdData");
    // BeginUpdate and EndUpdate bracket the whole fill. Row 0 holds the titles, and rows 1 to 3
    // get codes 10, 20 and 30 with the three names.
    grid->BeginUpdate();
    const char* heads[] = {"Code", "Name", "City"};
    for (int c = 0; c < 3; ++c) grid->Cells(c, 0) = heads[c];
    const char* names[] = {"Ana", "Bruno", "Carla"};
    for (int r = 1; r < 4; ++r) {
      grid->Cells(0, r) = std::to_string(r * 10);
      grid->Cells(1, r) = names[r - 1];
      // Row 2's city is markup text, so the grid holds the tags as a plain cell value.
      grid->Cells(2, r) = r == 2 ? "<b>not bold</b>" : "Lisboa";
    }
    grid->ColWidths(1) = 90;
    grid->EndUpdate();
    auto* rows = find<ui::StringGrid>("grdRows");
    // grdRows has no title row: all six cells hold their position, for example "r1c0" for row 1,
    // column 0.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c)
        rows->Cells(c, r) = "r" + std::to_string(r) + "c" + std::to_string(c);
  }

  // A new closable tab with a frame made at run time.
  void btnOpenTabClick(ui::Component*) {
    auto* pc = find<ui::PageControl>("pgMain");
    // The counter is never lowered, so names never repeat after a close. The first click gives
    // tabNew1, "New 1" and fraNew1, and the second gives tabNew2.
    int n = ++tabsOpened_;
    auto* sheet = ui::make<ui::TabSheet>(this);
    sheet->Name = "tabNew" + std::to_string(n);
    sheet->Caption = "New " + std::to_string(n);
    sheet->Closable = true;
    sheet->setPageControl(pc);
    // The close event reports the sheet's caption, for example "closed New 1". The lambda captures
    // this form, which also owns the sheet.
    sheet->event("OnClose") = [this](ui::Component& s, ui::EventArgs&) {
      label("labClosed")->Caption = "closed " + static_cast<ui::TabSheet&>(s).Caption;
    };
    auto* frame = ui::create<TfraTestTab>(this);
    frame->Name = "fraNew" + std::to_string(n);
    frame->Align = ui::TAlign::alClient;
    // The frame is parented into the sheet and aligned to fill it before the sheet is made active.
    frame->setParent(sheet);
    pc->setActivePage(sheet);
  }

  // A new tab holding a whole form.
  void btnFormTabClick(ui::Component*) {
    auto* pc = find<ui::PageControl>("pgMain");
    auto* sheet = ui::make<ui::TabSheet>(this);
    sheet->Name = "tabForm";
    sheet->Caption = "Form";
    sheet->setPageControl(pc);
    // Unlike the sheet, the form is created with no owner; it is parented into the sheet and shown
    // before its tab is activated.
    auto* form = ui::create<TfrmTestEmbedded>(nullptr);
    form->Align = ui::TAlign::alClient;
    form->setParent(sheet);
    form->Show();
    pc->setActivePage(sheet);
  }

  void btnMicroClick(ui::Component*) {
    auto* tree = find<ui::TreeMenu>("treeMenu");
    tree->MicroMode = !tree->MicroMode;
  }

  void btnPopupClick(ui::Component* sender) {
    // The sender is taken to be the clicked control, and the menu opens by it.
    find<ui::PopupMenu>("popMenu")->PopupBy(*static_cast<ui::Control*>(sender));
  }

  void btnTimerClick(ui::Component*) {
    // Both counters restart at zero before the timers are enabled, so each label counts only this
    // run's firings.
    once_ = ticks_ = 0;
    find<ui::Timer>("tmrOnce")->Enabled = true;
    find<ui::Timer>("tmrTick")->Enabled = true;
  }

  void btnStatusClick(ui::Component*) {
    auto* bar = find<ui::StatusBar>("sbMain");
    // The panels are added on the first click only: "Ready" at width 120, then an empty one at
    // width 0. Each click rewrites panel 1, giving "saved 1 <b>times</b>" and then "saved 2 ...".
    if (bar->Panels.empty()) {
      bar->AddPanel("Ready", 120);
      bar->AddPanel("", 0);
    }
    bar->Panels[1].Text = "saved " + std::to_string(++saves_) + " <b>times</b>";
  }

  // What the server holds, in one line.
  void btnReportClick(ui::Component*) {
    // Shows "none" when no page is active or no node is selected. Cell is the grid's current
    // column and row, and "#n" rises with each click, so repeated reports can be told apart.
    auto* pc = find<ui::PageControl>("pgMain");
    auto* tree = find<ui::TreeMenu>("treeMenu");
    auto* grid = find<ui::StringGrid>("grdData");
    label("labReport")->Caption =
        "page=" + (pc->ActivePage() ? pc->ActivePage()->Name : std::string("none")) + " node=" +
        (tree->Selected() ? std::to_string(tree->Selected()->id()) : std::string("none")) +
        " spin=" + std::to_string(find<ui::SpinEdit>("speQty")->Value) +
        " date=" + ymd(find<ui::DateTimePicker>("dtpDate")->DateTime) +
        " cell=" + std::to_string(grid->Col) + "," + std::to_string(grid->Row) +
        " other=" + otherClicks_ + " #" + std::to_string(++reports_);
  }

  // One "x" is added per click, so the report shows other=xx after two clicks.
  void btnOnOtherClick(ui::Component*) { otherClicks_ += "x"; }

  void pgMainChange(ui::Component* sender) {
    auto* pc = static_cast<ui::PageControl*>(sender);
    label("labPage")->Caption =
        "page " + (pc->ActivePage() ? pc->ActivePage()->Name : std::string("none"));
  }

  void treeMenuClick(ui::Component* sender, ui::EventArgs& args) {
    auto* tree = static_cast<ui::TreeMenu*>(sender);
    // The node id arrives as text. If it does not parse, or no node has that id, the caption ends
    // in "?", for example "node abc: ?".
    auto id = base::parseInt(args.param("node"));
    ui::TreeNode* node = id ? tree->Items.FindById(*id) : nullptr;
    label("labNode")->Caption = "node " + args.param("node") + ": " + (node ? node->Text : "?");
  }

  // The caption uses the sender's name, so several menu items can share this one handler.
  void mniClick(ui::Component* sender) { label("labMenu")->Caption = "menu " + sender->Name; }

  void tmrOnceTimer(ui::Component*) {
    label("labTimer")->Caption = "once " + std::to_string(++once_);
  }
  void tmrTickTimer(ui::Component*) {
    label("labTicks")->Caption = "ticks " + std::to_string(++ticks_);
  }

  // The counter shows how many changes arrived; the caption set in FormCreate has no count.
  void dtpDateChange(ui::Component* sender) {
    label("labDate")->Caption = "date " + ymd(static_cast<ui::DateTimePicker*>(sender)->DateTime) +
                                " #" + std::to_string(++dateChanges_);
  }

  void speQtyChange(ui::Component* sender) {
    label("labSpin")->Caption = "spin " + std::to_string(static_cast<ui::SpinEdit*>(sender)->Value);
  }

  void grdSelectCell(ui::Component* sender, ui::EventArgs& args) {
    auto* grid = static_cast<ui::StringGrid*>(sender);
    // The column and row in the caption come from the event, but the text is read at the grid's
    // current Col and Row.
    label("labCell")->Caption = sender->Name + " " + args.param("col") + "," + args.param("row") +
                                ": " + grid->Cells(grid->Col, grid->Row);
  }

 private:
  template <class T>
  T* find(const char* name) {
    // Returns null when the name is missing or the type differs, and callers dereference the
    // result without a check.
    return dynamic_cast<T*>(FindComponent(name));
  }
  ui::Label* label(const char* name) { return find<ui::Label>(name); }

  int tabsOpened_ = 0, once_ = 0, ticks_ = 0, saves_ = 0, dateChanges_ = 0, reports_ = 0;
  std::string otherClicks_;
};

}  // namespace

void registerTestControlsMore() {
  // Registers all three classes of this file.
  for (const ui::ClassInfo* info :
       {&TfrmTestControls::staticClassInfo(), &TfraTestTab::staticClassInfo(),
        &TfrmTestEmbedded::staticClassInfo()})
    ui::RegisterClass(*info);
}

}  // namespace testapp
