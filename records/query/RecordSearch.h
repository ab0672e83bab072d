// The statement a record screen's search runs: the grid query's base part,
// the screen's fixed filter, the user's conditions and the order. Every value
// the user typed travels as a bound parameter (dates as dates); only the
// screen's own expressions, filter and order are written into the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/data/Value.h"

namespace records {

// How a search field's values are compared, from its column in the grid query.
enum class TOVSearchFieldKind { Number, DateTime, Text, Other };
TOVSearchFieldKind ov_SearchFieldKind(data::FieldType type);

// Positions of the operator combos.
enum TOVSearchOperator {
  soGreater = 0,
  soLess = 1,
  soGreaterOrEqual = 2,
  soLessOrEqual = 3,
  soBeginsWith = 4,
  soEndsWith = 5,
  soContains = 6,
  soEqual = 7,
};

// A search field: an expression of the screen's search list and its kind.
struct TOVSearchField {
  std::string expression;
  TOVSearchFieldKind kind = TOVSearchFieldKind::Text;
};

// One field filter of the filter panel.
struct TOVSearchFilter {
  std::string expression;  // from the screen's search list
  TOVSearchFieldKind kind = TOVSearchFieldKind::Text;
  int op = soContains;
  std::string content;  // as typed
};

struct TOVSearchDateRange {
  std::string expression;
  data::DateTime start, end;
};

struct TOVSearchRequest {
  std::string base;               // the grid query without conditions and order
  std::string fixedFilter;        // ed_Where_Search, already in the filter marker
  std::string order;              // ed_Order_Search; empty: the key descending
  std::string pk;                 // ed_PK
  std::vector<std::string> keys;  // every key column, the order's tiebreaker
  std::optional<TOVSearchFilter> filter1, filter2;
  bool andCombine = false;  // cbxAndOr ticked
  std::optional<TOVSearchDateRange> dateRange;
  // The quick search's text and the fields it is looked for in; a non-empty
  // text takes the place of the filters and the date range.
  std::string quickText;
  std::vector<TOVSearchField> quickFields;
  std::optional<int> rowLimit;  // the first search's limit
  std::string databaseKind;     // CONFIG_DATABASE_FIREDAC
  std::string limitKeyword;     // catalogue "cmd_paginate"
  std::string shortDateFormat = "dd/MM/yyyy";
};

struct TOVSearchStatement {
  std::string sql;
  // Values of the parameters :ov_s1, :ov_s2, ... in that order.
  std::vector<data::Value> params;
};

// Why a search was not run: the session message to show.
enum class TOVSearchRefusal { ContentMustBeNumeric, InvalidOperator };

std::variant<TOVSearchStatement, TOVSearchRefusal> ov_BuildSearchStatement(
    const TOVSearchRequest& request);

// The grid query's base part: the text before the first " where ((  ((", or
// the trimmed text before the first " order by   " (blanks as the screens
// write them), compared in lower case.
std::string ov_SearchBaseOf(std::string_view gridSql);

// The order made total: the key columns the order does not name yet follow
// it (descending, as the default order lists, unless told otherwise), so
// that rows of equal value keep their places across the windows and pages a
// list reads, and a row's number names the same record in the browser and
// on the server. The keys
// are written as columns of the alias "tab" the record queries use; a query
// without that alias, or a key that is no plain name, keeps its order as it is.
std::string ov_TotalOrder(std::string_view gridSql, std::string_view order,
                          const std::vector<std::string>& keys,
                          std::string_view direction = "DESC");

// The quick-search condition over the fields, "" when no field takes the
// text; parameters continue the numbering of params. A text no field of the
// database kind can hold finds nothing there, whatever the field's type and
// width (see ov_ComparedParamText).
std::string ov_QuickSearchCondition(const std::vector<TOVSearchField>& fields,
                                    std::string_view text, std::string_view shortDateFormat,
                                    std::string_view databaseKind,
                                    std::vector<data::Value>& params);

// A typed date read with a short date format ("dd/MM/yyyy"); null when it
// does not read.
std::optional<data::DateTime> ov_ReadSearchDate(std::string_view text,
                                                std::string_view shortDateFormat);

}  // namespace records
