// Exports of a dataset's rows to a file the user downloads: Excel workbook
// (xlsx), HTML page, XML document or CSV text.
//
// The caller describes the columns (title, field, alignment, width and,
// where it wants one, a text of its own), so that a grid, a report or a
// service export alike without the exporter knowing any of them.
//
// Every file is safe to open whatever the data holds: text is always valid
// UTF-8 (bytes that are not become U+FFFD), HTML and XML escape every value
// and title, CSV quotes as RFC 4180 says and puts a ' before a text a
// spreadsheet would take for a formula (one starting with =, +, -, @, tab or
// CR, unless it is a plain number such as -12.5), and the workbook holds
// such texts as strings, never as formulas.
//
// Typical use in a session:
//   const std::string path = ui::NewCacheFileName(exportExtension(format));
//   exportDataSet(query, columns, format, path);
//   ui::SendFile(path, exportFileName(format), exportMimeType(format));
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/ForwardCursor.h"

namespace data::exporting {

enum class Alignment { Left, Right, Center };

enum class ExportFormat { Xlsx, Html, Xml, Csv };

struct ExportColumn {
  std::string title;
  // The dataset field shown; may be empty when displayText gives the text.
  std::string fieldName;
  Alignment alignment = Alignment::Left;
  int width = 0;  // pixels; 0 or less keeps the format's default
  // The cell's text for the dataset's current row. Without it the cell
  // shows the field's own text, and the workbook keeps numbers and dates
  // typed; with it the workbook gets this text.
  std::function<std::string(const DataSet&)> displayText{};
  bool visible = true;
};

struct ExportOptions {
  // The HTML page's title and heading, the XML root's title attribute, the
  // workbook's document title; nothing when empty.
  std::string title;
  char csvSeparator = ';';
};

// Writes every row the dataset shows (its filter and order apply), from the
// first, with a title row, into file (replaced when it exists). A pending
// edit is posted first, as any move would; the current row is the same one
// afterwards, also when the export fails. On failure the file is removed and
// the error goes on: DatabaseError for a closed dataset or an unknown field,
// std::invalid_argument for a bad column or separator, std::runtime_error
// for a file that cannot be written, and whatever a displayText throws.
void exportDataSet(DataSet& ds, const std::vector<ExportColumn>& columns, ExportFormat format,
                   const std::filesystem::path& file, const ExportOptions& options = {});

// The same for a result too large to hold in memory: the cursor runs its
// statement and each row goes to the file as it is read, so memory stays
// flat whatever the number of rows. Columns resolve against the cursor's
// fields once they are known; a statement that returns no rows, like any
// other failure, removes the file and the error goes on.
void exportCursor(ForwardCursor& cursor, const std::vector<ExportColumn>& columns,
                  ExportFormat format, const std::filesystem::path& file,
                  const ExportOptions& options = {});

// The dataset's visible fields as columns: the display label as the title,
// numbers aligned right.
std::vector<ExportColumn> defaultColumns(const DataSet& ds);

std::string_view exportExtension(ExportFormat format);  // ".xlsx"
std::string_view exportMimeType(ExportFormat format);
// "DataExport-20261212_093005.xlsx": the name the user's download gets.
std::string exportFileName(ExportFormat format, const DateTime& now);
// The same at the local time of now.
std::string exportFileName(ExportFormat format, std::chrono::system_clock::time_point now =
                                                    std::chrono::system_clock::now());

}  // namespace data::exporting
