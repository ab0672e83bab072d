// The embedded database of the default configuration.
//
// On a fresh installation the configuration names a Firebird database file
// in the files folder's `database` folder that does not exist yet. The server
// makes it at start, from the schema and seed data compiled into the
// program, so that the first log-in finds its tables, company and master user.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Creates the database when the configuration asks for embedded Firebird and
// the file is missing, under a temporary name ("<name>.making") that becomes
// the configured name only once schema, seed and the mark of completion are
// in and on disk. A file found that is not marked complete is logged: one
// that holds no rows, or is no database at all, is renamed aside and made
// again; one with rows is used as it is. Nothing is deleted but this start's
// own failed attempt. Failures are logged; the server starts anyway (the
// connection reports the missing database to the user).
void ensureEmbeddedDatabase(const std::filesystem::path& filesFolder);

// The statements of a SQL script: split at ";" outside quotes and comments.
std::vector<std::string> splitSqlScript(std::string_view script);

}  // namespace core
