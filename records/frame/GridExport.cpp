// Grid export to a download and the column-title sort.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/ForwardCursor.h"
#include "platform/data/Query.h"
#include "platform/data/TextFold.h"
#include "platform/data/export/GridExport.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridExport.h"
#include "records/frame/GridServices.h"

namespace core {

namespace {

namespace ex = data::exporting;

constexpr std::string_view kExportTitle = "ORVENTAPLISTO Dataexport";

// The grid whose columns an export shows: the hidden export grid stands for
// the search grid beside it on the same dataset.
ui::DBGrid& shownGrid(ui::DBGrid& grid) {
  if (grid.Visible && !base::iequals(grid.Name, "dbgExport")) return grid;
  if (ui::Component* owner = grid.Owner())
    for (const auto& c : owner->ownedComponents())
      if (auto* other = dynamic_cast<ui::DBGrid*>(c.get());
          other && other != &grid && other->Visible && other->DataSet() == grid.DataSet())
        return *other;
  return grid;
}

// Data columns only: no action buttons or other HTML, no column without a
// field, no audit or key column the grid's list does not name.
bool exported(tdm_ov& dm, const ui::DBGrid& grid, const ui::DBGridColumn& c,
              const data::DataSet& ds) {
  const std::string name = data::FoldCase(c.FieldName);
  if (c.Html || name.starts_with("ovaction_") || !ds.FindField(c.FieldName)) return false;
  const std::string& hint = grid.Hint;
  if (hint.find(";" + name + "[[") != std::string::npos) return true;
  return !records::auditOrKeyColumn(dm, c.Title.Caption, hint);
}

// The grid's query when the database can give its rows again as the grid
// has them (its own statement and values, no order, filter or unsaved change
// made in memory): the export then reads them straight from the database,
// one at a time, instead of from the rows the query holds.
data::Query* rerunnable(data::DataSet& ds) {
  auto* q = dynamic_cast<data::Query*>(&ds);
  if (!q || !q->GetConnection() || q->State() != data::DataSetState::dsBrowse) return nullptr;
  if (q->Filtered() || !q->IndexFieldNames().empty() || q->UpdatesPending()) return nullptr;
  return q;
}

}  // namespace

void tdm_ov::ov_DBGridExport(ui::DBGrid* pGrid, TOVExportType pType) {
  if (!pGrid || !pGrid->DataSet()) return;
  data::DataSet& ds = *pGrid->DataSet();
  ui::DBGrid& source = shownGrid(*pGrid);
  const std::vector<ui::DBGridColumn*> shown = source.shownColumns();
  const std::vector<ex::ExportColumn> all = ui::gridExportColumns(source);
  std::vector<ex::ExportColumn> columns;
  for (size_t i = 0; i < shown.size() && i < all.size(); ++i)
    if (exported(*this, source, *shown[i], ds)) columns.push_back(all[i]);

  struct Kind {
    ex::ExportFormat format;
    const TUniGridExporter& exporter;
  };
  const Kind kind = pType == etHTML  ? Kind{ex::ExportFormat::Html, UniGridHTMLExporter1}
                    : pType == etXML ? Kind{ex::ExportFormat::Xml, UniGridXMLExporter1}
                    : pType == etCSV ? Kind{ex::ExportFormat::Csv, UniGridCSVExporter1}
                                     : Kind{ex::ExportFormat::Xlsx, UniGridExcelExporter1};
  std::string mime = kind.exporter.MimeType;
  if (mime.starts_with("text/")) mime += "; charset=" + kind.exporter.CharSet;
  ex::ExportOptions options;
  options.title = kExportTitle;
  try {
    if (columns.empty()) throw std::invalid_argument("the grid shows no data column");
    const std::string name = ex::exportFileName(kind.format);
    if (data::Query* q = rerunnable(ds)) {
      data::ForwardCursor rows(*q->GetConnection(), q->SQL(), q->ParamValues());
      rows.SetName(q->Name());
      rows.CopyFieldSettings(*q);
      ui::sendExport(rows, columns, kind.format, options, name, mime);
    } else {
      ui::sendExport(ds, columns, kind.format, options, name, mime);
    }
  } catch (const std::exception& e) {
    base::logLine(">>> ov_DBGridExport( " + pGrid->Name + " ): " + e.what());
    ov_ShowError("Export: " + mainModule().MSG_ERROR, 360, 360);
  }
}

void tdm_ov::ov_GridSortColumn(ui::DBGrid* pGrid, const std::string& FieldName, bool Dir) {
  data::DataSet* ds = pGrid ? pGrid->DataSet() : nullptr;
  if (!ds) return;
  ds->FieldByName(FieldName);  // an unknown field raises the dataset's own error
  pGrid->SortDataSet(FieldName, !Dir);
  if (!Dir) ds->Last();
  pGrid->Invalidate();
}

}  // namespace core
