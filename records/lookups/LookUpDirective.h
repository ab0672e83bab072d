// The lookup directive of a lookup edit ("DESCRICAO CODICIDADE @70 +") read
// into its parts, and the SQL texts the lookups build from them. Pure text
// work, so the rules can be checked without a session or a database.
//
// A lookup edit is a data-aware edit named "edLkp" + table part; the table
// part may carry a suffix after "__" so that one form holds several lookups
// into one table (edLkpCIDADES__ENTREGA).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Value.h"

namespace records {

struct TOVLookUpDirective {
  std::string listField;      // the column the lookup edit shows
  std::string secondDisplay;  // "NOME+FONE1": FONE1
  std::string codeField;      // the master's field that holds the key
  bool searchOnly = false;    // lkponlysearch: the key lives in the edit's tag
  bool addButton = false;     // +
  bool popup = false;         // !
  bool noButtons = false;     // *
  bool codeVisible = false;   // @
  int codeWidth = 40;
  bool hasExtra = false;  // #
  int extraWidth = 70;
  std::string extraField;         // the master's field of the extra edit
  std::string extraSearchColumn;  // the looked-up table's column it searches
  std::string joinTable, joinField;
  std::string dataSource;  // ds: value ("" for the form's dsMaster)
  std::string addTable;    // tbl: value
};

// A lookup edit's name, lower-cased: "edlkp..." that is none of its
// companions (_SetDS_, _PesqEXTRA, _CodID).
bool ov_IsLookUpEditName(std::string_view name);
// Whether a lookup edit carries a directive: a hint in "[[" "]]", or a data
// field an earlier pass prepared ("LIST__CODE"). An edit named like a lookup
// without one is a plain edit and stays as its form made it.
bool ov_HasLookUpDirective(std::string_view hint, std::string_view dataField);
// The table part of a lookup edit's name ("CIDADES__ENTREGA") and the table
// it looks into ("CIDADES").
std::string ov_LookUpTablePart(std::string_view editName);
std::string ov_LookUpTable(std::string_view tablePart);

// Reads a lookup edit's directive from its hint; a hint without "[[" is
// taken from the edit's data field as an earlier pass left it
// ("LIST__CODE").
TOVLookUpDirective ov_ParseLookUpDirective(std::string_view hint, std::string_view dataField);

// The "ds:" value of a lookup edit's hint: the word after " ds:", "]]"
// removed; "" when there is none.
std::string ov_LookUpDataSourceName(std::string_view hint);

// The record query of a lookup: the looked-up row by its key (":table_pk"),
// with the joined table's list column when the display comes from a join.
// Table names in upper case for Firebird, lower case elsewhere. Throws
// std::invalid_argument for a name that is no plain identifier. A company
// scope (a condition on the looked-up table as "tab", see
// tdm_ov::ov_CompanyCondition) keeps the record to the entered company.
std::string ov_LookUpRecordSql(bool firebird, const std::string& table, const std::string& key,
                               const TOVLookUpDirective& d, const std::string& joinKey,
                               const std::string& companyScope = {});

// ---- the search the lookup forms run ----

// Which SQL dialect a search is written for ("FIREBIRD", "PGSQL", "MYSQL",
// "SQLITE").
std::string ov_LookUpTextOf(std::string_view kind, std::string_view column);

// The searched columns of a search-field list ("a;fone1 as Telefone;b;key "):
// every element but the last (the key), aliases cut off.
std::vector<std::string> ov_LookUpSearchedColumns(std::string_view searchFields);

// The condition that finds the typed text inside any searched column, case
// ignored, with ":lkp_s" standing for the pattern (as ov_ComparedParamText
// writes it); "" without columns.
std::string ov_LookUpLikeCondition(std::string_view kind, const std::vector<std::string>& columns,
                                   const std::string& pattern);
// The pattern for ":lkp_s": "%" + the text with "!", "%" and "_" escaped by
// "!", in lower case + "%".
std::string ov_LookUpLikePattern(std::string_view typed);

// A lookup's order clause (" Order by ...", as the lookup contract holds it)
// made total, so that rows of equal value (a name many rows share) keep one
// place and each row lands on exactly one page: the key column follows the
// chosen order, ascending, unless the order names it. Without a usable key,
// the select list's columns at the places given (1-based; those the database
// can sort by) follow instead. Nothing to add leaves the clause as it is.
std::string ov_LookUpTotalOrder(std::string_view sql, std::string_view order,
                                const std::string& key,
                                const std::vector<int>& sortablePlaces = {});
// Whether a lookup statement's rows can be ordered by that key column.
bool ov_LookUpKeyOrders(std::string_view sql, const std::string& key);

// One page of a statement: rows start + 1 to start + limit.
std::string ov_LookUpPageSql(std::string_view kind, std::string sql, int start, int limit);
// The statement that counts a statement's rows.
std::string ov_LookUpCountSql(std::string_view sql);
// The name of the column ov_LookUpCountedSql adds.
inline constexpr std::string_view kLookUpFoundColumn = "lkp_found";
// The statement with the number of all its rows as its last column
// (kLookUpFoundColumn, a window count), so that one scan yields a page and
// the total; "" where that column cannot stand: no plain select list
// (DISTINCT, FIRST, a bare "*") or a union of selects.
std::string ov_LookUpCountedSql(std::string_view sql);

// Where a bound lookup value stands in a condition: as
// ov_ComparedParamOrNull writes it, so that a value that does not fit the
// column simply matches nothing.
std::string ov_LookUpParamText(std::string_view kind, std::string_view name,
                               const data::Value& value);
// A filter's conditions with each ":lkp_w<n>" written as ov_LookUpParamText
// writes it for the n-th value.
std::string ov_LookUpFilterText(std::string_view kind, std::string where,
                                const std::vector<data::Value>& values);

// The value a typed code stands for as a key: its integer, or nothing.
std::optional<data::Value> ov_LookUpKeyValue(std::string_view typed);

}  // namespace records
