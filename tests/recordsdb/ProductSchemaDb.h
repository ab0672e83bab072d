// A test session on a database of its own that holds the product's schema
// and seed (ProductDatabase), connected as the master user of company 1. The
// screens of the product's tables run over it as they run over the embedded
// database.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "tests/core/core_session_fixture.h"
#include "tests/db/DatabaseTargets.h"
#include "tests/recordsdb/ProductDatabase.h"

namespace dbtest {

class ProductSchemaDb : public core::CoreSessionTest, public ::testing::WithParamInterface<Target> {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    std::string why;
    if (!database_.make(GetParam(), *m_, *dm_, folder_, "screens", why)) GTEST_FAIL() << why;
    useMasterUser();
    m_->varI_Code_Company = 1;
  }

  void TearDown() override {
    if (m_) m_->SQLConn.Close();
    database_.drop();
  }

  // The session's user as the log-in leaves it.
  void logInAs(int code) {
    const std::vector<data::Value> key{std::int64_t{code}};
    data::MemTable* user =
        dm_->ov_GetRecord(true, false,
                          "select codigo,codiemp,nome,email,senha,master,codifunc,avatar from "
                          "usuarios where codigo = "
                          ":c",
                          key);
    ASSERT_TRUE(user) << m_->varC_LastErrorMsg;
    dm_->memUsers.Close();
    dm_->memUsers.CopyDataSet(*user);
    data::MemTable* rights = dm_->ov_GetRecord(
        true, false, "select * from usuarios_restricoes where codiuser = :c", key);
    ASSERT_TRUE(rights) << m_->varC_LastErrorMsg;
    dm_->memUsersPermissions.Close();
    dm_->memUsersPermissions.CopyDataSet(*rights);
    m_->varI_User = code;
  }

  // The first column of a query's rows, as texts.
  std::vector<std::string> column(const std::string& sql) {
    data::Query q(&m_->SQLConn);
    q.SetSQL(sql);
    q.Open();
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Fields(0).AsString());
    return out;
  }

  ProductDatabase database_;
};

inline std::string productKindName(const ::testing::TestParamInfo<Target>& info) {
  return targetName(info.param);
}

}  // namespace dbtest
