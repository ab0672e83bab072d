// A logged-in user as the permission check reads it: the user's row (code 7,
// master or not) and a restrictions row holding, for each column given, its
// permission string scrambled as stored.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Crypta.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/data/MemTable.h"

namespace shell_test {

inline void setMenuUser(core::tdm_ov& dm, const core::Tmm& m, bool master,
                        const std::vector<std::pair<std::string, std::string>>& strings) {
  data::MemTable& users = dm.memUsers;
  users.Close();
  users.ClearFieldDefs();
  users.AddFieldDef("codigo", data::FieldType::ftInteger);
  users.AddFieldDef("master", data::FieldType::ftString, 1);
  users.CreateDataSet();
  users.Append();
  users.FieldByName("codigo").SetValue(data::Value(std::int64_t{7}));
  users.FieldByName("master").SetAsString(master ? m.VALUE_YES : m.VALUE_NO);
  users.Post();
  data::MemTable& rights = dm.memUsersPermissions;
  rights.Close();
  rights.ClearFieldDefs();
  rights.AddFieldDef("codiuser", data::FieldType::ftInteger);
  for (const auto& [column, clear] : strings)
    rights.AddFieldDef(column, data::FieldType::ftString, 200);
  rights.CreateDataSet();
  rights.Append();
  rights.FieldByName("codiuser").SetValue(data::Value(std::int64_t{7}));
  for (const auto& [column, clear] : strings)
    if (!clear.empty()) rights.FieldByName(column).SetAsString(core::Crypta(clear, "7" + column));
  rights.Post();
}

}  // namespace shell_test
