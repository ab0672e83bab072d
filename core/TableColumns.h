// The columns of a table, as the record screens and the company scope ask
// for them. Asked of the catalogue once per database and table and kept for
// the process while they can be trusted (see TableColumns.cpp for how stale
// they may get).
#pragma once

#include <string>
#include <vector>

#include "platform/data/Connection.h"

namespace core {

// The table's columns, lower-case, in the table's order. Nothing without a
// connection, or when the catalogue cannot read the table.
std::vector<std::string> ov_TableColumns(data::Connection& connection, const std::string& table);

}  // namespace core
