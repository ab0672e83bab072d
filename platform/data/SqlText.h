// Reading SQL text: where its ":name" parameters are, what the first table
// after FROM is, and checked, quoted identifiers for the statements the layer
// writes itself. The scanner knows string literals ('...' with '' inside),
// quoted identifiers ("..." and `...`), comments (-- and /* */), PostgreSQL
// casts (::), dollar-quoted bodies ($$...$$) and ":=" assignments, so a colon
// in any of them is never taken for a parameter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace data {

enum class DriverKind;

struct SqlParamRef {
  std::size_t begin = 0;  // offset of the ':'
  std::size_t end = 0;    // one past the name
  std::size_t index = 0;  // into ParsedSql::names
};

struct ParsedSql {
  std::string text;
  std::vector<std::string> names;        // distinct, in order of first use
  std::vector<SqlParamRef> occurrences;  // every use, in text order
  // Index of a name (ignoring case), or -1.
  int Find(std::string_view name) const;
};

ParsedSql ParseSql(std::string_view sql);

// The text with every parameter replaced: "$n" (n = distinct index + 1) when
// numbered, "?" otherwise (then one value per occurrence, in text order).
std::string RewriteParams(const ParsedSql& sql, bool numbered);

// The first table named after the outermost FROM ("" when there is none or
// it is a sub-select); a schema prefix is dropped, quotes are removed.
std::string FirstTableAfterFrom(std::string_view sql);

// The statement's first word, lower-cased ("select", "insert", "with", ...).
std::string FirstKeyword(std::string_view sql);

// Whether the statement may change tables or columns: it starts with CREATE,
// ALTER, DROP, RECREATE or RENAME, or runs code that can (DO, CALL, EXECUTE).
bool MayChangeSchema(std::string_view sql);

// The table a statement writes, lower-cased and without its schema: the
// target of INSERT, UPDATE (Firebird's UPDATE OR INSERT too), DELETE, MERGE
// or REPLACE. "" for a statement that writes no table (SELECT, SHOW, SET,
// a transaction statement), "*" for one whose target cannot be told from
// its text (schema changes, procedures, WITH, anything else).
std::string WrittenTable(std::string_view sql);

// Every table named after FROM or JOIN, at any depth, lower-cased and
// without its schema, each once.
std::vector<std::string> TablesRead(std::string_view sql);

// A single SELECT that ends in its own ORDER BY and has no row limit, lock
// or second statement: one that can be read a window at a time by adding a
// row offset and count at its end, in the same order each time.
bool IsWindowableSelect(std::string_view sql);

// Where the outermost FROM of a single SELECT starts, when its select list
// can take one more column: not after DISTINCT, FIRST, SKIP or TOP, beside a
// bare "*", nor in a UNION, INTERSECT or EXCEPT; npos otherwise.
std::size_t ExtensibleSelectFrom(std::string_view sql);

// ^[A-Za-z_][A-Za-z0-9_]*$
bool IsPlainIdentifier(std::string_view name);
// Checked and quoted for the dialect; throws DatabaseError for any other name.
std::string QuoteIdentifier(DriverKind kind, std::string_view name);

}  // namespace data
