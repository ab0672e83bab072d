// Exports of a data grid inside a session, read back as the browser would
// fetch them: the download the answer names, served from the session's
// cache. Which columns and texts go out, that every row goes out whatever
// the page, that the grid and cursor stay, and what a failure leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/base/Random.h"
#include "platform/data/MemTable.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridExport.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
using data::FieldType;
using data::exporting::ExportFormat;

// Rows: id i, name "n<i>", amount i * 1050.5 shown "#,##0.00", created
// 2024-01-<i>, active "S" for odd ids, note only in row 2.
void fillWithNotes(data::MemTable& t, int rows) {
  // Each field def goes in before CreateDataSet builds the table, and only then can rows be
  // appended and posted.
  t.AddFieldDef(data::FieldDef{"id", FieldType::ftInteger});
  t.AddFieldDef(data::FieldDef{"name", FieldType::ftString, 20});
  t.AddFieldDef(data::FieldDef{"amount", FieldType::ftBCD, 2, 12, 2});
  t.AddFieldDef(data::FieldDef{"created", FieldType::ftDate});
  t.AddFieldDef(data::FieldDef{"active", FieldType::ftString, 1});
  t.AddFieldDef(data::FieldDef{"note", FieldType::ftString, 20});
  t.CreateDataSet();
  for (int i = 1; i <= rows; ++i) {
    t.Append();
    t.FieldByName("id").SetAsInteger(i);
    t.FieldByName("name").SetAsString("n" + std::to_string(i));
    t.FieldByName("amount").SetAsFloat(i * 1050.5);
    t.FieldByName("created").SetAsDateTime(data::DateTime::Date(2024, 1, i));
    t.FieldByName("active").SetAsString(i % 2 ? "S" : "N");
    // Only row 2 gets a note, so rows 1 and 3 leave the field null, and their CSV lines end with
    // an empty cell after the last ";".
    if (i == 2) t.FieldByName("note").SetAsString("second");
    t.Post();
  }
  // The display format is set after the rows are posted, so it is a property of the field rather
  // than of any row. Every row's amount is shown with it, for example 1050.5 as "1,050.50".
  t.FieldByName("amount").SetDisplayFormat("#,##0.00");
  // The cursor starts on row 1, where a freshly filled table is expected to be.
  t.First();
}

// The name comes from the answer's JSON. The other three come from the cache file served at the
// download's address.
struct Download {
  std::string name, contentType, disposition, body;
};

class UiGridExport : public ::testing::Test {
 protected:
  // The order matters here. The session needs manager_, and the scope makes it the current
  // session, so exportGrid, NewCacheFileName and CacheFolder all work in this session's cache.
  UiGridExport() {
    fs::create_directories(home_);
    // Module paths are set before the session exists, with the cache kept under home_/"files".
    module_.setPaths(home_, home_ / "files");
    session_ = std::make_unique<ui::Session>(manager_, base::randomHex(16), base::randomHex(16));
    scope_.emplace(session_.get());
    fillWithNotes(table_, 3);
    source_.SetDataSet(&table_);
    grid_.SetDataSource(&source_);
  }
  // The scope is dropped before the session it points at. The folder is removed through an
  // error_code so that a failure cannot throw from the destructor.
  ~UiGridExport() override {
    scope_.reset();
    session_.reset();
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // The download of the session's next answer, fetched at its address;
  // nullopt when the answer has none.
  std::optional<Download> takeDownload() {
    // Reads the session's pending answer as JSON. The export's download, if any, appears under
    // "download".
    const auto batch = nlohmann::json::parse(session_->resetBatch());
    if (!batch.contains("download")) return std::nullopt;
    const std::string url = batch["download"]["url"];
    std::smatch m;
    static const std::regex address("/ov/cache/([0-9a-f]+)/([0-9a-f]+)/[^/]+");
    // A bad address records a failure but returns nullopt, so the test goes on to its remaining
    // checks.
    if (!std::regex_match(url, m, address) || m[1] != session_->id()) {
      ADD_FAILURE() << "download address " << url;
      return std::nullopt;
    }
    const http::Response file = ui::cacheFileResponse(session_->id(), m[2]);
    EXPECT_EQ(file.status, 200) << url;
    return Download{batch["download"]["name"], std::string(file.header("Content-Type")),
                    std::string(file.header("Content-Disposition")), file.bodyBytes()};
  }

  std::string exportCsv() {
    ui::exportGrid(grid_, ExportFormat::Csv);
    const std::optional<Download> d = takeDownload();
    // The placeholder text makes a missing download show up in the EXPECT_EQ diff instead of
    // dereferencing an empty optional.
    return d ? d->body : "<no download>";
  }

  // Counts only regular files in this session's cache folder.
  int cacheFiles() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(ui::CacheFolder(*session_)))
      n += entry.is_regular_file();
    return n;
  }

  // The random suffix keeps separate runs from sharing one folder.
  const fs::path home_ = fs::temp_directory_path() / ("ov-grid-export-" + base::randomHex(6));
  ui::ServerModule module_;
  // Declared after module_, so it is built after module_ and can use it.
  ui::SessionManager manager_{module_, 1};
  std::unique_ptr<ui::Session> session_;
  std::optional<ui::CurrentSessionScope> scope_;
  data::MemTable table_;
  data::DataSource source_;
  ui::DBGrid grid_{nullptr};
};

constexpr const char* kBom = "\xEF\xBB\xBF";

TEST_F(UiGridExport, TheGridsVisibleColumnsTitlesAndCellTextsGoOut) {
  auto column = [this](const char* field, const char* title) -> ui::DBGridColumn& {
    ui::DBGridColumn& c = grid_.Columns().Add();
    c.FieldName = field;
    c.Title.Caption = title;
    return c;
  };
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string expected;
  };
  // Case 2 puts locked columns first, in the order they were added (Id, then Day), followed by the
  // rest (Name, Active, Nothing). The hidden Amount column is dropped. The check box goes out as
  // its stored text, and the unknown field gives a titled column of empty cells.
  const Case cases[] = {
      {"default columns: the fields' labels, visible fields only, numbers by display format",
       [this] {
         table_.FieldByName("amount").SetDisplayLabel("Amount (€)");
         table_.FieldByName("active").SetVisible(false);
       },
       "id;name;Amount (€);created;note\r\n"
       "1;n1;1,050.50;01/01/2024;\r\n"
       "2;n2;2,101.00;02/01/2024;second\r\n"
       "3;n3;3,151.50;03/01/2024;\r\n"},
      {"the application's columns: locked first, hidden out, check box and missing field as "
       "texts",
       [&] {
         column("name", "Name");
         column("amount", "Amount").Visible = false;
         column("id", "Id").Locked = true;
         ui::DBGridColumn& active = column("active", "Active");
         active.CheckBoxField.Enabled = true;
         active.CheckBoxField.FieldValues = "S;N";
         column("nosuchfield", "Nothing");
         column("created", "Day").Locked = true;
       },
       "Id;Day;Name;Active;Nothing\r\n"
       "1;01/01/2024;n1;S;\r\n"
       "2;02/01/2024;n2;N;\r\n"
       "3;03/01/2024;n3;S;\r\n"},
      {"a display format set after the grid drew its page counts",
       [&] {
         column("id", "Id");
         column("amount", "Amount");
         (void)grid_.pageRowsJson();
         table_.FieldByName("amount").SetDisplayFormat("0.0 EUR");
       },
       "Id;Amount\r\n1;1050.5 EUR\r\n2;2101.0 EUR\r\n3;3151.5 EUR\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One fixture serves every case, so everything a case may change is put back. Clearing the
    // columns restores the grid's default columns.
    table_.FieldByName("amount").SetDisplayLabel("");
    table_.FieldByName("amount").SetDisplayFormat("#,##0.00");
    table_.FieldByName("active").SetVisible(true);
    grid_.Columns().Clear();
    c.setUp();
    // kBom is a const char*, and adding the std::string gives the expected body with the UTF-8
    // byte order mark in front.
    EXPECT_EQ(exportCsv(), kBom + c.expected);
  }
}

TEST_F(UiGridExport, EveryRowGoesOutWhateverThePageAndThePageAndCursorStay) {
  table_.Close();
  data::MemTable big;
  fillWithNotes(big, 9);
  source_.SetDataSet(&big);
  ui::DBGridColumn& id = grid_.Columns().Add();
  id.FieldName = "id";
  id.Title.Caption = "id";
  // With page size 2, page 3 holds rows 5 and 6. Record 6 puts the cursor on that page.
  grid_.PageSize = 2;
  grid_.LoadPage(3);
  big.SetRecNo(6);
  // This snapshot is compared after the export to show the page is unchanged.
  const std::string page = grid_.pageRowsJson();

  std::string expected = std::string(kBom) + "id\r\n";
  // The expected file has all nine ids, not just the two rows on the page.
  for (int i = 1; i <= 9; ++i) expected += std::to_string(i) + "\r\n";
  EXPECT_EQ(exportCsv(), expected);
  EXPECT_EQ(grid_.CurrentPage(), 3);
  EXPECT_EQ(grid_.pageRowsJson(), page);
  EXPECT_EQ(big.RecNo(), 6);

  // The dataset's filter and order apply, as they do in the grid.
  big.SetFilter("active='N'");
  // The filter keeps the even ids 2, 4, 6 and 8. The "id:D" index orders them 8, 6, 4, 2.
  big.SetFiltered(true);
  big.SetIndexFieldNames("id:D");
  EXPECT_EQ(exportCsv(), std::string(kBom) + "id\r\n8\r\n6\r\n4\r\n2\r\n");
  // big is destroyed before the fixture's source_, so the source lets go of it first.
  source_.SetDataSet(nullptr);
}

TEST_F(UiGridExport, TheGridsColumnsExportAnotherDatasetByFieldName) {
  // As for a grid that holds one page: the whole result is another dataset,
  // here with its fields in another order and one of them missing.
  grid_.Columns().Add().FieldName = "amount";
  grid_.Columns().Add().FieldName = "name";
  grid_.Columns()[0].Title.Caption = "Amount";
  grid_.Columns()[1].Title.Caption = "Name";
  // The columns are taken once from the grid and then applied below to datasets other than the
  // grid's.
  const auto columns = ui::gridExportColumns(grid_);
  const std::string path = ui::NewCacheFileName(".csv");
  auto read = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  data::MemTable whole;
  whole.AddFieldDef(data::FieldDef{"name", FieldType::ftString, 20});
  whole.AddFieldDef(data::FieldDef{"amount", FieldType::ftFloat});
  whole.CreateDataSet();
  for (const auto& [name, amount] : {std::pair{"w1", 1234.5}, std::pair{"w2", 0.25}}) {
    whole.Append();
    whole.FieldByName("name").SetAsString(name);
    whole.FieldByName("amount").SetAsFloat(amount);
    whole.Post();
  }
  whole.FieldByName("amount").SetDisplayFormat("#,##0.00");
  // Cells are matched by field name, not by position. whole lists name first, yet the output is
  // still Amount;Name, and 1234.5 comes out as "1,234.50".
  data::exporting::exportDataSet(whole, columns, ExportFormat::Csv, path);
  EXPECT_EQ(read(), std::string(kBom) + "Amount;Name\r\n1,234.50;w1\r\n0.25;w2\r\n");

  // The same columns on the grid's own dataset afterwards, then on one
  // reopened without a field: texts by name each time.
  data::exporting::exportDataSet(table_, columns, ExportFormat::Csv, path);
  EXPECT_EQ(read(),
            std::string(kBom) + "Amount;Name\r\n1,050.50;n1\r\n2,101.00;n2\r\n3,151.50;n3\r\n");
  // The table is reopened without an amount field, so that column's cells come out empty.
  whole.Close();
  whole.ClearFieldDefs();
  whole.AddFieldDef(data::FieldDef{"name", FieldType::ftString, 20});
  whole.CreateDataSet();
  whole.Append();
  whole.FieldByName("name").SetAsString("only");
  whole.Post();
  data::exporting::exportDataSet(whole, columns, ExportFormat::Csv, path);
  EXPECT_EQ(read(), std::string(kBom) + "Amount;Name\r\n;only\r\n");
}

TEST_F(UiGridExport, EachFormatIsDownloadedUnderItsNameAndType) {
  struct Case {
    ExportFormat format;
    const char* extension;
    const char* contentType;
    const char* starts;  // the file's first bytes
  };
  // Each Case lists the format's extension, Content-Type and the bytes its file starts with. An
  // xlsx file is a zip archive, so it begins with "PK".
  const Case cases[] = {
      {ExportFormat::Xlsx, "xlsx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "PK"},
      {ExportFormat::Html, "html", "text/html; charset=utf-8", "<!DOCTYPE html>"},
      {ExportFormat::Xml, "xml", "application/xml", "<?xml"},
      {ExportFormat::Csv, "csv", "text/csv; charset=utf-8", kBom},
  };
  int files = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    ui::exportGrid(grid_, c.format);
    const std::optional<Download> d = takeDownload();
    ASSERT_TRUE(d.has_value());
    // The expected name is "DataExport-" followed by 8 digits, "_", 6 digits, then the extension.
    EXPECT_TRUE(std::regex_match(
        d->name, std::regex(std::string("DataExport-\\d{8}_\\d{6}\\.") + c.extension)))
        << d->name;
    EXPECT_EQ(d->contentType, c.contentType);
    // rfind(x, 0) == 0 is a starts-with check.
    EXPECT_EQ(d->disposition.rfind("attachment;", 0), 0u) << d->disposition;
    EXPECT_EQ(d->body.rfind(c.starts, 0), 0u) << d->body.substr(0, 40);
    // files accumulates across cases, so each export must add exactly one file.
    EXPECT_EQ(cacheFiles(), ++files) << "one new file in the session's cache";
  }
}

TEST_F(UiGridExport, AFailedExportSendsNothingAndLeavesNoFile) {
  // These are three separate failures. A closed table gives DatabaseError, a grid with no data
  // source gives runtime_error, and a grid with every column hidden gives invalid_argument.
  table_.Close();
  EXPECT_THROW(ui::exportGrid(grid_, ExportFormat::Xlsx), data::DatabaseError);
  grid_.SetDataSource(nullptr);
  EXPECT_THROW(ui::exportGrid(grid_, ExportFormat::Csv), std::runtime_error);
  table_.Open();
  grid_.SetDataSource(&source_);
  // This hides every column, including any default ones, so nothing is left to export.
  for (int i = 0; i < grid_.Columns().Count(); ++i) grid_.Columns()[i].Visible = false;
  EXPECT_THROW(ui::exportGrid(grid_, ExportFormat::Csv), std::invalid_argument);

  // After all three failures, there is no download in the answer and no file in the cache.
  EXPECT_FALSE(takeDownload().has_value());
  EXPECT_EQ(cacheFiles(), 0);
}

}  // namespace
