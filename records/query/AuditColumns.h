// The audit columns a table has (ARRAY_DO_NOT_SHOW_DBGRID): a record query
// names them so that a save can stamp them. They come from the kept
// columns of core::ov_TableColumns.
#pragma once

#include <string>
#include <vector>

#include "platform/data/Connection.h"

namespace records {

// The table's audit columns, lower-case, in the table's order. Nothing
// without a connection, or when the catalogue cannot read the table.
std::vector<std::string> ov_AuditColumns(data::Connection& connection, const std::string& table);

}  // namespace records
