// Which tables the process's own statements have written, per database, so
// that a figure kept about a table (the row count of a list) is known to be
// old as soon as the table changes. Connection notes each write when its
// statement ends and again when its transaction ends, as a link that read
// before the commit did not see it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// Notes a write to `table` (lower-case, as WrittenTable gives it) of the
// database `database` (Connection::DatabaseIdentity); "*" stands for every
// table of that database.
void NoteTableWrite(std::string_view database, std::string_view table);

// A stamp of the writes to these tables of that database: it changes
// whenever one of them, or every table, is noted as written.
std::uint64_t TableWriteStamp(std::string_view database, const std::vector<std::string>& tables);

}  // namespace data
