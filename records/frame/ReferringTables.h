// The tables whose rows refer to a record: what the deletion removes with
// it, and what a screen may check before it lets a record go.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace records {

// Pairs of a referring table and its foreign-key column.
using TOVReferringColumns = std::vector<std::pair<std::string, std::string>>;

// The tables and columns whose foreign keys refer to pTable, as the
// session database's catalogue names them. Null when the database kind has
// no catalogue query (a warning is shown); a failing query is shown and
// stops the action silently.
std::optional<TOVReferringColumns> ov_GetFKTables(const std::string& pTable);

}  // namespace records
