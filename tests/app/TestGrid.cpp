// Test form of the data grid and the data-aware controls
// (tests/browser/grid.test.mjs): a SQLite table of 10,000 rows made in the
// session's cache folder, a query over it, a data source the definition
// names, a paged grid whose draw callback marks large amounts, a navigator
// and data-aware controls on the same rows, and buttons that export the
// grid's rows (tests/browser/grid_export.test.mjs) or turn its paging off.
// Handlers write what they saw into labels the test reads.
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridExport.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/FormLoader.h"
#include "tests/app/TestForms.h"

namespace testapp {

namespace {

using ui::ClassBuilder;

class TfrmTestGrid : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    using T = TfrmTestGrid;
    static const ui::ClassInfo info =
        ClassBuilder<T>("TfrmTestGrid", &ui::Form::staticClassInfo())
            .definition("tests/app/untTestGrid.form")
            .handler("FormCreate", &T::FormCreate)
            .handler("grdItemsDrawColumnCell", &T::grdItemsDrawColumnCell)
            .handler("grdItemsRecordCount", &T::grdItemsRecordCount)
            .handler("grdItemsDblClick", &T::grdItemsDblClick)
            .handler("grdItemsColumnSort", &T::grdItemsColumnSort)
            .handler("grdItemsCellClick", &T::grdItemsCellClick)
            .handler("btnAutoEditClick", &T::btnAutoEditClick)
            .handler("btnReportClick", &T::btnReportClick)
            .handler("btnExportXlsxClick", &T::btnExportXlsxClick)
            .handler("btnExportCsvClick", &T::btnExportCsvClick)
            .handler("btnUnpagedClick", &T::btnUnpagedClick)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component*) {
    connection_ = std::make_unique<data::Connection>(data::DriverKind::SQLITE);
    connection_->SetParams({"DriverID=SQLite", "Database=" + ui::NewCacheFileName(".sqlite")});
    connection_->ExecSQL(
        "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), "
        "created DATE, active CHAR(1))");
    // Amounts scatter over 0..9999 (row 5 is above 9000, row 1 is not);
    // every third row is inactive.
    connection_->ExecSQL(
        "INSERT INTO items (id, name, amount, created, active) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "SELECT i, 'Item ' || i, (i * 7919) % 10000 + 0.25, date('2024-01-01', '+' || (i % 365) || "
        "' days'), "
        "CASE WHEN i % 3 = 0 THEN 'N' ELSE 'S' END FROM n");
    query_ = std::make_unique<data::Query>(connection_.get());
    query_->SetName("sqlItems");
    query_->SetSQL("SELECT id, name, amount, created, active FROM items ORDER BY id");
    query_->Open();
    query_->FieldByName("amount").SetDisplayFormat("#,##0.00");
    find<ui::DataSourceComponent>("dsItems")->SetDataSet(query_.get());

    auto* grid = find<ui::DBGrid>("grdItems");
    auto& columns = grid->Columns();
    auto add = [&columns](const char* field, const char* title, int width) -> ui::DBGridColumn& {
      ui::DBGridColumn& c = columns.Add();
      c.FieldName = field;
      c.Title.Caption = title;
      c.Width = width;
      return c;
    };
    ui::DBGridColumn& id = add("id", "Id", 90);
    id.Sortable = true;
    id.Alignment = "taRightJustify";
    id.Summary = "10000 rows";
    add("name", "Name", 200).Sortable = true;
    ui::DBGridColumn& amount = add("amount", "Amount", 110);
    amount.Alignment = "taRightJustify";
    amount.Title.Alignment = "taRightJustify";
    add("created", "Created", 100);
    ui::DBGridColumn& active = add("active", "Active", 70);
    active.CheckBoxField.Enabled = true;
    active.CheckBoxField.FieldValues = "S;N";
  }

  // Amounts above 9000 in red, in their own cell only.
  void grdItemsDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
    auto* grid = static_cast<ui::DBGrid*>(sender);
    if (grid->DrawingColumn()->FieldName != "amount") return;
    if (query_->FieldByName("amount").AsFloat() > 9000) {
      grid->CellAttribs().Font.Color = 0x0000FF;
      grid->CellAttribs().CssClass = "amount-high";
    }
  }

  void grdItemsRecordCount(ui::Component*, ui::EventArgs& args) {
    label("labCount")->Caption = "count " + args.param("count") + " #" + std::to_string(++counts_);
  }

  void grdItemsDblClick(ui::Component*) {
    label("labEvent")->Caption = "dblclick " + query_->FieldByName("id").AsString();
  }

  // As the record screens sort: an index on the field, then the first or the
  // last row, then a refresh.
  void grdItemsColumnSort(ui::Component*, ui::EventArgs& args) {
    const std::string field = args.param("field");
    const bool descending = args.param("direction") == "DESC";
    query_->SetIndexFieldNames(field + (descending ? ":D" : ":A"));
    if (descending)
      query_->Last();
    else
      query_->First();
    query_->Refresh();
    label("labEvent")->Caption = "sort " + field + " " + args.param("direction");
  }

  void grdItemsCellClick(ui::Component*, ui::EventArgs& args) {
    label("labEvent")->Caption = "cellclick " + args.param("field") + " " + args.param("row") +
                                 " id " + query_->FieldByName("id").AsString();
  }

  void btnAutoEditClick(ui::Component*) {
    data::DataSource& source = find<ui::DataSourceComponent>("dsItems")->Source();
    source.SetAutoEdit(!source.AutoEdit());
  }

  // What the server holds, in one line.
  void btnReportClick(ui::Component*) {
    label("labReport")->Caption = "id=" + query_->FieldByName("id").AsString() +
                                  " name=" + query_->FieldByName("name").AsString() +
                                  " state=" + std::string(data::DataSetStateName(query_->State())) +
                                  " #" + std::to_string(++reports_);
  }

  void btnExportXlsxClick(ui::Component*) {
    ui::exportGrid(*find<ui::DBGrid>("grdItems"), data::exporting::ExportFormat::Xlsx);
  }
  void btnExportCsvClick(ui::Component*) {
    ui::exportGrid(*find<ui::DBGrid>("grdItems"), data::exporting::ExportFormat::Csv);
  }

  // One scrolling list of every row, as a record screen's grid without paging.
  void btnUnpagedClick(ui::Component*) {
    auto* grid = find<ui::DBGrid>("grdItems");
    grid->Paged = false;
    grid->LoadPage(1);
  }

 private:
  template <class T>
  T* find(const char* name) {
    return dynamic_cast<T*>(FindComponent(name));
  }
  ui::Label* label(const char* name) { return find<ui::Label>(name); }

  std::unique_ptr<data::Connection> connection_;
  std::unique_ptr<data::Query> query_;
  int reports_ = 0, counts_ = 0;
};

}  // namespace

void registerTestGrid() {
  ui::RegisterClass(TfrmTestGrid::staticClassInfo());
}

}  // namespace testapp
