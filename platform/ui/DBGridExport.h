// Exports what a data grid shows to a file the user downloads: every row of
// the grid's dataset (not only the page on screen), in the grid's visible
// columns, with their titles and the cell texts the grid itself shows
// (fieldDisplayText: display formats, the session's date format).
//
// A grid that pages by the application (OnLoadPage) holds only the page in
// its dataset, so that is all exportGrid can write; such an application
// exports its whole query itself, with the grid's columns:
//   data::exporting::exportDataSet(wholeQuery, ui::gridExportColumns(grid), format, path);
#pragma once

#include <vector>

#include "platform/data/export/GridExport.h"
#include "platform/ui/DBGrid.h"

namespace ui {

// The grid's visible columns as export columns, in the order the grid shows
// them (locked ones first): title, alignment, width and the grid's cell
// text. A check box column gives the field's text ("S", "N"); a column
// whose field the dataset lacks stays, empty, as it does in the grid. The
// texts read the field of that name in whichever dataset is exported.
std::vector<data::exporting::ExportColumn> gridExportColumns(DBGrid& grid);

// Writes every row of the grid's dataset into a new file of the current
// session's cache folder, then makes the browser download it as
// exportFileName(format) ("DataExport-20261212_093005.xlsx"). The cursor and
// the page stay where they were. Throws std::runtime_error for a grid
// without a dataset, std::invalid_argument for one that shows no column,
// and whatever exportDataSet throws (a closed dataset, a
// file that cannot be written); then nothing is downloaded and no file is
// left behind.
void exportGrid(DBGrid& grid, data::exporting::ExportFormat format);

// The same for columns chosen by the caller: writes every row of ds into a
// new cache file and makes the browser download it as downloadName, of type
// mimeType. On failure nothing is downloaded and no file is left behind.
void sendExport(data::DataSet& ds, const std::vector<data::exporting::ExportColumn>& columns,
                data::exporting::ExportFormat format, const data::exporting::ExportOptions& options,
                const std::string& downloadName, const std::string& mimeType);
// The same with the rows read by cursor straight from the database, one at a
// time (data::exporting::exportCursor).
void sendExport(data::ForwardCursor& cursor,
                const std::vector<data::exporting::ExportColumn>& columns,
                data::exporting::ExportFormat format, const data::exporting::ExportOptions& options,
                const std::string& downloadName, const std::string& mimeType);

}  // namespace ui
