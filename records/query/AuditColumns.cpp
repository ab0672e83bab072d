/*
 * Keeps only the table's columns (from core::ov_TableColumns) that core::ARRAY_DO_NOT_SHOW_DBGRID
 * lists, in the order the table returns them, moving each kept name out.
 */
#include "records/query/AuditColumns.h"

#include <algorithm>

#include "core/SharedTypes.h"
#include "core/TableColumns.h"

namespace records {

std::vector<std::string> ov_AuditColumns(data::Connection& connection, const std::string& table) {
  std::vector<std::string> found;
  const auto& audit = core::ARRAY_DO_NOT_SHOW_DBGRID;
  for (std::string& name : core::ov_TableColumns(connection, table))
    if (std::find(audit.begin(), audit.end(), name) != audit.end())
      found.push_back(std::move(name));
  return found;
}

}  // namespace records
