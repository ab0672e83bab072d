// The SQL template of a record screen: the record query, the separator
// "[grid]" and the grid query, with tokens the screen's creation replaces:
// [[fields]] (the record controls' columns), [[table]], [[pk]], [[pk-show]],
// [[allpks]] (every key column, "tab." before each) and [[grid-btn:...]]
// (action buttons in every grid row). The table's alias is "tab" in both
// queries. These are the text steps; the screen runs them in
// RecordCreation.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr std::string_view kGridSeparator = "[grid]";
// The longest grid query a template may hold.
inline constexpr size_t kGridQueryLimit = 5000;

// A template the screen cannot use as it stands: the designer must fix it.
class TOVTemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every occurrence of from replaced by to, case counting.
std::string ov_ReplaceAll(std::string text, std::string_view from, std::string_view to);

// The template with its default parts: an empty template or one without
// "[grid]" becomes the default record query, and a text still without
// "[grid]" gets the default grid query.
std::string ov_DefaultTemplateParts(std::string text);

// The two queries of a template: the text before the first "[grid]" and the
// text after it, line breaks turned into blanks. Throws TOVTemplateError
// when the grid query is longer than kGridQueryLimit.
struct TOVTemplateParts {
  std::string record;
  std::string grid;
};
TOVTemplateParts ov_SplitTemplate(const std::string& text);

// A grid query that names the key under an alias ("tab.[[pk]] as ") loses
// the key column the record is opened by, unless it lists [[allpks]] too.
bool ov_PkAliasWithoutAllPks(std::string_view text);
inline constexpr std::string_view kPkAliasError =
    "Your SQL sentence do not have [[allpks]] statement.<br>When [[pk]] has an ALIAS it must "
    "have [[allpks]].";

// "tab.a, tab.b" for the key columns a and b.
std::string ov_KeyColumnList(const std::vector<std::string>& keys);

// The default record query's condition for a compound key: every key column
// after the first, as " and tab.k = :table_pk2" and so on.
std::string ov_CompoundKeyCondition(const std::vector<std::string>& keys);

// The grid query with its [[grid-btn:...]] tokens turned into one computed
// HTML column "ovAction_Actions" of buttons that post "_actionCol" to the
// main screen's HTML frame. grid and form are the component names the
// buttons name; noBackground picks the plain classes ("(btns:nobg)").
// Tokens the text holds, expanded or not.
struct TOVGridButtons {
  std::string sql;
  int tokens = 0;
  bool lastMadeButton = false;  // the last token made a button
};
TOVGridButtons ov_ExpandGridButtons(std::string sql, std::string_view grid, std::string_view form,
                                    bool noBackground);

}  // namespace records
