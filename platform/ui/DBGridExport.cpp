// Exports of a grid's rows; see DBGridExport.h.
#include "platform/ui/DBGridExport.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/base/Text.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/DBControls.h"

namespace ui {

namespace {

namespace ex = data::exporting;

ex::Alignment alignmentOf(const std::string& alignment) {
  if (base::iequals(alignment, "taRightJustify")) return ex::Alignment::Right;
  if (base::iequals(alignment, "taCenter")) return ex::Alignment::Center;
  return ex::Alignment::Left;
}

// The grid's text of one field, for every row of an export. The field is
// looked up by name once, not once per cell; the place it was found is
// checked on each use, since a column list may outlive a reopen that moved
// or dropped the field.
class CellText {
 public:
  explicit CellText(std::string fieldName) : fieldName_(std::move(fieldName)) {}
  std::string operator()(const data::DataSet& ds) {
    const data::Field* f = field(ds);
    return f ? fieldDisplayText(*f) : std::string();
  }

 private:
  const data::Field* field(const data::DataSet& ds) {
    if (&ds == dataSet_ && fieldCount_ == ds.FieldCount()) {
      if (index_ < 0) return nullptr;
      const data::Field& f = ds.Fields(index_);
      if (f.Name() == foundName_) return &f;
    }
    dataSet_ = &ds;
    fieldCount_ = ds.FieldCount();
    const data::Field* f = ds.FindField(fieldName_);
    index_ = f ? f->Index() : -1;
    foundName_ = f ? f->Name() : std::string();
    return f;
  }

  std::string fieldName_;
  const data::DataSet* dataSet_ = nullptr;  // compared, never read
  int fieldCount_ = -1;
  int index_ = -1;
  std::string foundName_;
};

// Removes the export's file unless it was handed to the browser.
struct FileGuard {
  std::string path;
  bool keep = false;
  ~FileGuard() {
    if (keep) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

}  // namespace

std::vector<ex::ExportColumn> gridExportColumns(DBGrid& grid) {
  std::vector<ex::ExportColumn> out;
  for (const DBGridColumn* c : grid.shownColumns()) {
    ex::ExportColumn e;
    e.title = c->Title.Caption;
    e.alignment = alignmentOf(c->Alignment);
    e.width = c->Width;
    // A std::function copies its target, so each copy keeps its own cache.
    e.displayText = CellText(c->FieldName);
    out.push_back(std::move(e));
  }
  return out;
}

void exportGrid(DBGrid& grid, ex::ExportFormat format) {
  data::DataSet* ds = grid.DataSet();
  if (!ds) throw std::runtime_error("grid " + grid.Name + " has no dataset to export");
  const std::vector<ex::ExportColumn> columns = gridExportColumns(grid);
  // To the exporter no columns means every field; the grid shows none.
  if (columns.empty()) throw std::invalid_argument("grid " + grid.Name + " shows no column");
  sendExport(*ds, columns, format, {}, ex::exportFileName(format),
             std::string(ex::exportMimeType(format)));
}

namespace {

// Writes the file with write(path) into the session's cache folder, then
// hands it to the browser.
template <class Write>
void writeAndSend(ex::ExportFormat format, const std::string& downloadName,
                  const std::string& mimeType, Write&& write) {
  FileGuard file{NewCacheFileName(ex::exportExtension(format))};
  write(file.path);
  SendFile(file.path, downloadName, mimeType);
  file.keep = true;
}

}  // namespace

void sendExport(data::DataSet& ds, const std::vector<ex::ExportColumn>& columns,
                ex::ExportFormat format, const ex::ExportOptions& options,
                const std::string& downloadName, const std::string& mimeType) {
  writeAndSend(format, downloadName, mimeType, [&](const std::string& path) {
    ex::exportDataSet(ds, columns, format, path, options);
  });
}

void sendExport(data::ForwardCursor& cursor, const std::vector<ex::ExportColumn>& columns,
                ex::ExportFormat format, const ex::ExportOptions& options,
                const std::string& downloadName, const std::string& mimeType) {
  writeAndSend(format, downloadName, mimeType, [&](const std::string& path) {
    ex::exportCursor(cursor, columns, format, path, options);
  });
}

}  // namespace ui
