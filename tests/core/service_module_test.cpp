// The service data module on its own: its datasets in declaration order, the
// two key caches, and closing the datasets of a module when the browser goes.
#include "core/ServiceDataModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/MainModule.h"

namespace core {
namespace {

namespace fs = std::filesystem;

TEST(ServiceModule, DatasetsInDeclarationOrderWithTheirDesignValues) {
  // The module is built with a null owner, and ownedDataSets is read once so its order can be
  // checked against the full list below.
  tdm_ov dm(nullptr);
  std::vector<std::string> names;
  for (data::DataSet* ds : dm.ownedDataSets()) names.push_back(ds->Name());
  const std::vector<std::string> expected = {"memRecords",
                                             "memTemp",
                                             "sqlGeneric",
                                             "sqlDelete",
                                             "sqlGetDataSet",
                                             "sqlNextID",
                                             "sqlSearchMaster",
                                             "sqlDS",
                                             "memStructure",
                                             "sqlIns_Upd",
                                             "memUsers",
                                             "memTotRecords",
                                             "sqlGetRecords",
                                             "memUsersPermissions",
                                             "memUsersPermissionsSecondary",
                                             "memUsersPermissionsEdit",
                                             "sqlCompanies",
                                             "memUsersSecondary",
                                             "REGISTER_REQUEST",
                                             "memPK",
                                             "memGridPK",
                                             "sqlLookUpSearch"};
  // The whole list is compared at once, so any dataset that is added, removed or moved shows up in
  // the failure diff.
  EXPECT_EQ(names, expected);

  EXPECT_EQ(dm.sqlGeneric.SQL(), "Select * from Servidor");
  EXPECT_EQ(dm.sqlCompanies.SQL(), "Select * from Empresas");
  EXPECT_EQ(dm.sqlLookUpSearch.SQL(), "Select * from tabela");
  EXPECT_EQ(dm.REGISTER_REQUEST.GetConnection(), nullptr);
  // Each of these four queries must have cached updates on, and the streamed name tells which one
  // failed.
  for (data::Query* q : {&dm.sqlGeneric, &dm.sqlDelete, &dm.sqlIns_Upd, &dm.sqlCompanies})
    EXPECT_TRUE(q->CachedUpdates()) << q->Name();
  EXPECT_EQ(dm.dsSqlGeneric.DataSet(), &dm.sqlGeneric);
  EXPECT_EQ(dm.dsSqlCompanies.DataSet(), &dm.sqlCompanies);
  EXPECT_EQ(dm.dsMemPk.DataSet(), &dm.memPK);
  EXPECT_EQ(dm.dsLookUpSearch.DataSet(), &dm.sqlLookUpSearch);
  // AutoEdit is off on the lookup search source, unlike the other sources, which are only checked
  // for the dataset they point at.
  EXPECT_FALSE(dm.dsLookUpSearch.AutoEdit());

  EXPECT_EQ(dm.UniGridExcelExporter1.FileExtension, "xlsx");
  EXPECT_EQ(dm.UniGridExcelExporter1.MimeType,
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(dm.UniGridXMLExporter1.MimeType, "text/xml");
  EXPECT_EQ(dm.UniGridHTMLExporter1.MimeType, "text/html");
  EXPECT_EQ(dm.UniGridCSVExporter1.MimeType, "text/csv");
  // The four exporters differ in extension and MIME type but all share the UTF-8 character set.
  for (auto* e : {&dm.UniGridExcelExporter1, &dm.UniGridXMLExporter1, &dm.UniGridHTMLExporter1,
                  &dm.UniGridCSVExporter1})
    EXPECT_EQ(e->CharSet, "UTF-8");
}

TEST(ServiceModule, KeyCachesAreOpenEmptyAndOrderedByTheirKey) {
  tdm_ov dm(nullptr);
  // createKeyCaches must run before the checks, because the loop below expects both caches to be
  // active and empty right after it.
  dm.createKeyCaches();
  // Case holds a reference to a table inside dm, so the cases array is only valid while dm lives.
  struct Case {
    data::MemTable& table;
    std::vector<std::pair<std::string, int>> fields;
    const char* key;
  };
  const Case cases[] = {
      {dm.memPK, {{"table", 100}, {"pk", 100}, {"type", 30}}, "table"},
      {dm.memGridPK, {{"field", 50}}, "field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.Name());
    EXPECT_TRUE(c.table.Active());
    EXPECT_EQ(c.table.RecordCount(), 0);
    EXPECT_FALSE(c.table.CachedUpdates());
    EXPECT_EQ(c.table.IndexFieldNames(), c.key);
    // ASSERT stops this case when the field count differs, so the loop below never reads past the
    // table's last field.
    ASSERT_EQ(c.table.FieldCount(), static_cast<int>(c.fields.size()));
    for (size_t i = 0; i < c.fields.size(); ++i) {
      EXPECT_EQ(c.table.Fields(static_cast<int>(i)).Name(), c.fields[i].first);
      EXPECT_EQ(c.table.Fields(static_cast<int>(i)).Size(), c.fields[i].second);
      EXPECT_EQ(c.table.Fields(static_cast<int>(i)).DataType(), data::FieldType::ftString);
    }
  }

  // Rows come back in key order, whatever order they were added in.
  for (const char* table : {"usuarios", "cidades", "empresas"}) {
    // Rows go in as usuarios, cidades, empresas; the index on "table" sorts them as cidades <
    // empresas < usuarios, so First must land on cidades.
    dm.memPK.Append();
    dm.memPK.FieldByName("table").SetAsString(table);
    dm.memPK.FieldByName("pk").SetAsString("codigo");
    dm.memPK.Post();
  }
  dm.memPK.First();
  EXPECT_EQ(dm.memPK.FieldByName("table").AsString(), "cidades");

  // A cache with rows is kept as it is.
  dm.createKeyCaches();
  // Three is exactly the number of rows appended above, which shows the second createKeyCaches
  // call left them untouched.
  EXPECT_EQ(dm.memPK.RecordCount(), 3);
}

// Each test gets its own temporary folder with a fresh SQLite file whose cidades table holds one
// row.
class CloseQuerysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static serial keeps its value between SetUp calls, and together with the process id it
    // gives each test, and each concurrent test process, its own folder name.
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ov-close-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // Leftovers from an earlier run with the same process id and serial are cleared before the
    // folder is created.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    connection_.SetParams({"DriverID=SQLite", "Database=" + (folder_ / "t.sqlite").string()});
    connection_.ExecSQL("create table cidades (codigo integer primary key, nome varchar(40))");
    connection_.ExecSQL("insert into cidades values (1, 'Lagoa Serena')");
  }
  void TearDown() override {
    connection_.Close();
    // The error_code overload keeps teardown from throwing when the folder cannot be removed.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  // Every query opened here shares connection_, so the tests can see whether closing queries also
  // drops the shared connection.
  void openOn(data::Query& q) {
    q.SetConnection(&connection_);
    q.SetSQL("select * from cidades");
    q.Open();
  }
  fs::path folder_;
  data::Connection connection_;
};

TEST_F(CloseQuerysTest, LeavesTheSearchQueryOpenUnlessAllAreClosed) {
  tdm_ov dm(nullptr);
  openOn(dm.sqlGeneric);
  openOn(dm.sqlSearchMaster);
  dm.memTemp.AddFieldDef("a", data::FieldType::ftInteger);
  dm.memTemp.CreateDataSet();
  // A pending edit is dropped, not written.
  dm.sqlGeneric.Edit();
  dm.sqlGeneric.FieldByName("nome").SetAsString("changed");

  // With the second argument false, sqlSearchMaster stays open, while sqlGeneric and memTemp
  // close, and the scalar read shows the stored name is unchanged.
  dm.ov_CloseQuerys(&dm, false, false);
  EXPECT_FALSE(dm.sqlGeneric.Active());
  EXPECT_TRUE(dm.sqlSearchMaster.Active());
  EXPECT_FALSE(dm.memTemp.Active());
  EXPECT_TRUE(connection_.Connected());
  EXPECT_EQ(data::ValueToString(connection_.ExecSQLScalar("select nome from cidades")),
            "Lagoa Serena");

  // Passing true closes the search query as well, but the connection stays up because the third
  // argument is still false.
  dm.ov_CloseQuerys(&dm, true, false);
  EXPECT_FALSE(dm.sqlSearchMaster.Active());
  EXPECT_TRUE(connection_.Connected());
}

TEST_F(CloseQuerysTest, ClosesTheMainModulesConnectionWhenAsked) {
  tdm_ov dm(nullptr);
  // The main module's connection uses the fixture's parameters, so it opens the same SQLite file.
  Tmm m(nullptr);
  m.SQLConn.SetParams(connection_.Params());
  m.SQLConn.Open();
  // Only the call with the third argument true disconnects SQLConn; with it false, the connection
  // stays open.
  dm.ov_CloseQuerys(&m, true, false);
  EXPECT_TRUE(m.SQLConn.Connected());
  dm.ov_CloseQuerys(&m, true, true);
  EXPECT_FALSE(m.SQLConn.Connected());
  // Something that keeps no datasets is left alone.
  dm.ov_CloseQuerys(nullptr, true, true);
}

}  // namespace
}  // namespace core
