// The program's own SQL that differs between database kinds, gathered in one
// catalogue: a text with "%s" placeholders, a keyword or a value per kind and
// key. The service data module's ov_GetSQL answers from it, and the key
// look-up, the existence tests and the deletion cascade read the database's
// catalogue through its texts.
//
// The placeholders are never filled by pasting: bindCatalogueText turns every
// quoted '%s' into a bound parameter and accepts a bare %s (a table name
// where the dialect cannot take a parameter) only for a plain identifier.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Value.h"

namespace core {

// Tables whose key rows are taken last to first (exact, case-sensitive).
inline constexpr std::array<std::string_view, 1> ARRAY_PK_PRIOR = {"planocontas"};

// The catalogue entry for a database kind ("FIREBIRD", "PGSQL", "MYSQL",
// "SQLSERVER", "ORACLE", "SQLITE") and key ("cmd_concat", "cmd_paginate",
// "defaultport", "table_exists", "fk_tables", "field_exists", "keyfield").
// Any other kind or key gives "". fieldList is used by cmd_concat only ("a,b"
// or "a,b:50"); databaseName by MySQL's keyfield, which names its schema.
std::string catalogueText(std::string_view kind, std::string_view key, std::string_view fieldList,
                          std::string_view databaseName);

// A catalogue text made ready to run: the SQL with ":ovpN" parameters and
// their values in order.
struct CatalogueStatement {
  std::string sql;
  std::vector<data::Value> params;
};

// Fills the placeholders of a catalogue text with values, in order. A quoted
// '%s' becomes a bound parameter (cast to a text type on Firebird, which
// cannot tell the type of a parameter inside a function call); a bare %s
// takes the value itself, which must be a plain identifier, and so does
// MySQL's SHOW ... LIKE '%s', which takes no parameter (there with "_"
// escaped, so that the pattern matches the one name). A SQLite
// "pragma name('%s')" becomes the table-valued "select * from pragma_name(?)"
// so that its argument can be bound too. Throws std::invalid_argument for a
// bare value that is no plain identifier or when values run short.
CatalogueStatement bindCatalogueText(std::string_view kind, std::string_view text,
                                     const std::vector<std::string>& values);

// The statement the record reader (ov_GetRecord) runs for kind: " order by 1"
// appended unless the statement orders itself, is a pragma or a SHOW, or
// starts with "noorder." (which is cut off); for a single row (all false) the
// kind's row limit, or SQL Server's TOP 1, except for SHOW COLUMNS and SHOW
// TABLES. With the limit, every " order by 1" that is a whole ordering goes:
// "select * from t" reads "select * from t  ROWS  1 " on Firebird.
std::string recordReaderStatement(std::string sql, bool all, std::string_view kind);

}  // namespace core
