// How a value the user typed meets a column in a search. The value always
// travels bound; this says how its placeholder is written so that every
// database kind compares it with a column of any type and width.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/data/Value.h"

namespace records {

// The longest text a Firebird parameter of a search takes, in characters:
// the widest VARCHAR in every character set (32765 bytes).
inline constexpr std::size_t kWidestComparedText = 8191;

// The placeholder ":name" for value as it is compared with a column on the
// database kind ("FIREBIRD", "PGSQL", "MYSQL", "SQLITE").
//
// Firebird gives a parameter the type and width of the column it meets and
// refuses a value that does not fit them ("string right truncation" for a
// word against a CHAR(1), "numeric overflow" for a big number against a
// SMALLINT), where a search should simply not find the row. There a text, a
// whole number, a decimal and a real number get a type of their own, wide
// enough for any value of theirs, and the database compares the two as it
// compares two columns. The other kinds already compare so; dates and
// Booleans are bound as the column reads them.
//
// Empty when no column of the kind can hold the value (a text longer than
// kWidestComparedText on Firebird): a comparison with it finds nothing, and
// the caller writes one that says so.
std::optional<std::string> ov_ComparedParamText(std::string_view kind, std::string_view name,
                                                const data::Value& value);

// The same, with NULL (which no comparison matches) for a value no column
// can hold.
std::string ov_ComparedParamOrNull(std::string_view kind, std::string_view name,
                                   const data::Value& value);

}  // namespace records
