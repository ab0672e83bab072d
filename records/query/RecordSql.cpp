/*
 * Text steps over a screen's SQL template: adding the default queries, splitting at the first
 * "[grid]", checking the grid query, and building key column lists and compound-key conditions.
 * The functions share no state.
 */
#include "records/query/RecordSql.h"

#include "core/WebUtilities.h"

namespace records {

std::string ov_ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position and never advance, so the text comes back
  // unchanged.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // scanned again: "a" to "aa" turns "a" into "aa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string ov_DefaultTemplateParts(std::string text) {
  if (text.find(kGridSeparator) == std::string::npos)
    text = " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk ";
  if (text.find(kGridSeparator) == std::string::npos)
    text += std::string(kGridSeparator) + " SELECT [[fields]] " + " FROM [[table]] tab ";
  return text;
}

TOVTemplateParts ov_SplitTemplate(const std::string& text) {
  const size_t at = text.find(kGridSeparator);
  if (at == std::string::npos) return {text, {}};
  TOVTemplateParts parts{text.substr(0, at),
                         core::RemoveLineBreaks(text.substr(at + kGridSeparator.size()))};
  // Cut short, the query would list other rows or none without a word.
  if (parts.grid.size() > kGridQueryLimit)
    throw TOVTemplateError("The grid query of the SQL template has " +
                           std::to_string(parts.grid.size()) + " characters; at most " +
                           std::to_string(kGridQueryLimit) + " are allowed.");
  return parts;
}

bool ov_PkAliasWithoutAllPks(std::string_view text) {
  return text.find("tab.[[pk]] as ") != std::string_view::npos &&
         text.find("[[allpks]]") == std::string_view::npos;
}

std::string ov_KeyColumnList(const std::vector<std::string>& keys) {
  std::string list;
  for (const std::string& key : keys) list += (list.empty() ? "tab." : ", tab.") + key;
  return list;
}

std::string ov_CompoundKeyCondition(const std::vector<std::string>& keys) {
  std::string condition;
  // Starts at the second key because the first is bound to :table_pk: keys {a, b, c} give " and
  // tab.b = :table_pk2 and tab.c = :table_pk3", and one key or none gives an empty string.
  for (size_t i = 1; i < keys.size(); ++i)
    condition += " and tab." + keys[i] + " = :table_pk" + std::to_string(i + 1);
  return condition;
}

}  // namespace records
