/*
 * UniFormCreate builds the screen's data and sheets and then runs the layout pass once. The ready
 * handler resizes the blocks. Each widget event, Edit click and Post click ends in report, which
 * counts its calls and writes the record, the data set's state and the page control into labels.
 * people_ holds one row bound to dsmaster, and graph_ feeds the bar and doughnut frames. Both
 * tables are members, so they live exactly as long as the form.
 */
#include "tests/coreapp/WidgetDemoForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/ChartScripts.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/WidgetEvents.h"

namespace coreapp {

TfrmWidgetDemo::TfrmWidgetDemo(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmWidgetDemo::staticClassInfo() {
  using T = TfrmWidgetDemo;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmWidgetDemo", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untWidgetDemo.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .handler("btnEditClick", &T::btnEditClick)
          .handler("btnPostClick", &T::btnPostClick)
          .build();
  return info;
}

[[maybe_unused]] const bool widgetDemoRegistered =
    (ui::RegisterClass(TfrmWidgetDemo::staticClassInfo()), true);

void TfrmWidgetDemo::UniFormCreate(ui::Component*) {
  // The HTML frame is made the form's event frame, where htmlFrameAjaxEvent receives the widgets'
  // posts.
  setEventFrame(&findControl<ui::HTMLFrame>(*this, "htmlFrame"));
  if (core::Tmm* m = core::mm()) {
    // The screen size and first tab index are put in the session before the layout pass runs.
    m->varI_ScreenWidth = session()->screenWidth();
    m->varI_ScreenHeight = session()->screenHeight();
    m->varI_TabIni = 0;
  }
  core::ov_ConfigTranslateMessages();  // the session's words, as a main screen has them

  people_.SetName("qryPessoas");
  // Three one-character fields and a single row N, F, A; after Post the table is in dsBrowse, so
  // report first shows "browse N F A".
  people_.AddFieldDef("ativo", data::FieldType::ftString, 1);
  people_.AddFieldDef("tipo", data::FieldType::ftString, 1);
  people_.AddFieldDef("tipopessoa", data::FieldType::ftString, 1);
  people_.CreateDataSet();
  people_.Append();
  people_.FieldByName("ativo").SetAsString("N");
  people_.FieldByName("tipo").SetAsString("F");
  people_.FieldByName("tipopessoa").SetAsString("A");
  people_.Post();
  findControl<ui::DataSourceComponent>(*this, "dsmaster").SetDataSet(&people_);

  auto& pages = findControl<ui::PageControl>(*this, "pgSheets");
  // Ten sheets, tsSheet0 to tsSheet9, owned by the form; only tsSheet2 carries the closebtn:false
  // directive.
  for (int i = 0; i < 10; ++i) {
    auto* sheet = ui::make<ui::TabSheet>(this);
    sheet->Name = "tsSheet" + std::to_string(i);
    sheet->Caption = "Sheet " + std::to_string(i);
    if (i == 2) sheet->Hint = "[[closebtn:false]]";
    sheet->setPageControl(&pages);
  }
  // With the first sheet active, report first shows "tsSheet0 10".
  pages.setActivePageIndex(0);

  fillCharts();
  // The data set, the sheets and the charts all exist before this pass runs.
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmWidgetDemo::fillCharts() {
  graph_.SetName("qryGraph");
  graph_.AddFieldDef("serie", data::FieldType::ftString, 100);
  graph_.AddFieldDef("value1", data::FieldType::ftCurrency);
  graph_.AddFieldDef("value2", data::FieldType::ftCurrency);
  graph_.CreateDataSet();
  const struct {
    const char* serie;
    double value1, value2;
  } rows[] = {{"Norte", 987.25, 10},
              {"x\"</script><script>window.pwned=1</script>", 20, 30},
              {"Sul", 5, 40}};
  for (const auto& row : rows) {
    graph_.Append();
    graph_.FieldByName("serie").SetAsString(row.serie);
    // The values go into currency fields through SetAsFloat.
    graph_.FieldByName("value1").SetAsFloat(row.value1);
    graph_.FieldByName("value2").SetAsFloat(row.value2);
    graph_.Post();
  }
  findControl<ui::HTMLFrame>(*this, "frBars").HTML =
      toolkit::ov_GraphBars(graph_, "bars1", "Produtos;Serviços", false, true, false, 0x00BC8C3C,
                            0x00BC8C3C, 0x00BC8C3C, 0x00DEDAD2, 0x00DEDAD2, 0x00DEDAD2);
  findControl<ui::HTMLFrame>(*this, "frDoughnut").HTML = toolkit::ov_GraphPieDoughnut(
      graph_, "1", "", core::gtDOUGHNUT, core::gcGreens, false, false, false, 2, true, 150, 150);
  // The gauge takes its numbers directly, 987 on a scale of 0 to 1000, and not from graph_.
  findControl<ui::HTMLFrame>(*this, "frGauge").HTML = toolkit::ov_GraphCircleGauge(
      "Vendas", "gauge1", 987, 0, 1000, 0.4, 500, 0x0049A322, 0x00EEEEEE, true, false, "Meta");
}

void TfrmWidgetDemo::UniFormReady(ui::Component*) {
  core::dm_ov()->ov_ResizeBlocks(this, true, false, false);
  // After the ready handler, the report count is 1.
  report();
}

// The router of the events the widgets post.
void TfrmWidgetDemo::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  toolkit::ov_RouteWidgetEvent(args);
  report();
}

void TfrmWidgetDemo::btnEditClick(ui::Component*) {
  // The table goes into edit mode and the render runs again, so report shows "edit" with the same
  // three values.
  people_.Edit();
  core::dm_ov()->ov_BootStrapRender(this, true, nullptr);
  report();
}

void TfrmWidgetDemo::btnPostClick(ui::Component*) {
  // A Post click without an Edit before it leaves the table as it is and only renders and reports.
  if (people_.State() != data::DataSetState::dsBrowse) people_.Post();
  core::dm_ov()->ov_BootStrapRender(this, true, nullptr);
  report();
}

void TfrmWidgetDemo::report() {
  findControl<ui::Label>(*this, "labReports").Caption = std::to_string(++reports_);
  // Any state other than dsBrowse is reported as "edit".
  const char* state = people_.State() == data::DataSetState::dsBrowse ? "browse" : "edit";
  findControl<ui::Label>(*this, "labRecord").Caption =
      std::string(state) + " " + people_.FieldByName("ativo").AsString() + " " +
      people_.FieldByName("tipo").AsString() + " " + people_.FieldByName("tipopessoa").AsString();
  auto& pages = findControl<ui::PageControl>(*this, "pgSheets");
  const ui::TabSheet* active = pages.ActivePage();
  findControl<ui::Label>(*this, "labActive").Caption =
      (active ? active->Name : std::string("-")) + " " + std::to_string(pages.PageCount());
}

}  // namespace coreapp
