/*
 * Tests whether a condition is already one parenthesized group, wraps it in one when it is not,
 * and joins a WHERE text and a condition with AND. ov_WhereAnd relies on ov_GroupedCondition,
 * which relies on ov_IsOneGroup, so each side of the AND is one group.
 */
#include "records/query/ConditionGroup.h"

#include "platform/base/Text.h"

namespace records {

bool ov_IsOneGroup(std::string_view condition) {
  const std::string text = base::trim(condition);
  // A text such as "(a) OR (b)" passes this first test but fails the scan below, because its first
  // group closes before the last character.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      // A doubled quote inside quoted text stands for itself and is skipped
      // with the next round: the pair closes and reopens.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return i + 1 == text.size();
    }
  }
  return false;
}

std::string ov_GroupedCondition(std::string_view condition) {
  if (base::trim(condition).empty()) return {};
  if (ov_IsOneGroup(condition)) return std::string(condition);
  return "(" + base::trim(condition) + ")";
}

std::string ov_WhereAnd(std::string_view where, std::string_view condition) {
  std::string filter = base::trim(where);
  // Only a standalone WHERE keyword is stripped: "WHERE(a)" and "where a=1" lose it, while
  // "wherever=1" keeps all its text.
  if (const std::string lower = base::asciiLower(filter);
      lower == "where" || lower.starts_with("where ") || lower.starts_with("where("))
    filter = base::trim(filter.substr(5));
  const std::string left = ov_GroupedCondition(filter);
  const std::string right = ov_GroupedCondition(condition);
  if (left.empty() && right.empty()) return {};
  if (left.empty() || right.empty()) return " WHERE " + left + right;
  return " WHERE " + left + " AND " + right;
}

}  // namespace records
