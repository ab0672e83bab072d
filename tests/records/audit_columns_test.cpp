// The audit columns a record query names, kept per database and table: the
// answer follows a schema change made through any connection of the
// process, also one made inside a transaction another connection read
// across, and it is never shared between two databases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/data/Connection.h"
#include "records/query/AuditColumns.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class AuditColumnsTest : public ::testing::Test {
 protected:
  AuditColumnsTest() {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ov-audit-columns-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  ~AuditColumnsTest() override {
    for (data::Connection* c : {&a_, &b_, &other_}) c->Close();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  void SetUp() override {
    open(a_, "main.sqlite");
    open(b_, "main.sqlite");
    open(other_, "other.sqlite");
  }
  void open(data::Connection& c, const std::string& file) {
    c.SetParams({"DriverID=SQLite", "Database=" + (folder_ / file).string()});
    c.Open();
  }

  fs::path folder_;
  data::Connection a_, b_, other_;
};

TEST_F(AuditColumnsTest, FollowsSchemaChangesOfEveryConnection) {
  a_.ExecSQL("create table items (id integer primary key, Date_Update text, name text)");
  EXPECT_EQ(ov_AuditColumns(a_, "ITEMS"), Names{"date_update"});
  EXPECT_EQ(ov_AuditColumns(b_, "items"), Names{"date_update"});

  // Changed through another connection: both see it at once.
  b_.ExecSQL("alter table items add column hour_access text");
  EXPECT_EQ(ov_AuditColumns(a_, "items"), (Names{"date_update", "hour_access"}));

  // Changed in a transaction that a read crossed: seen once it commits.
  a_.StartTransaction();
  a_.ExecSQL("alter table items add column date_access text");
  EXPECT_EQ(ov_AuditColumns(b_, "items"), (Names{"date_update", "hour_access"}));
  a_.Commit();
  EXPECT_EQ(ov_AuditColumns(b_, "items"), (Names{"date_update", "hour_access", "date_access"}));

  a_.ExecSQL("drop table items");
  EXPECT_TRUE(ov_AuditColumns(a_, "items").empty());
}

TEST_F(AuditColumnsTest, EachDatabaseHasItsOwnAnswer) {
  a_.ExecSQL("create table items (id integer primary key, date_update text)");
  other_.ExecSQL("create table items (id integer primary key, hour_access text)");
  EXPECT_EQ(ov_AuditColumns(a_, "items"), Names{"date_update"});
  EXPECT_EQ(ov_AuditColumns(other_, "items"), Names{"hour_access"});
  EXPECT_TRUE(ov_AuditColumns(a_, "").empty());
  EXPECT_TRUE(ov_AuditColumns(a_, "missing").empty());
}

}  // namespace
}  // namespace records
