// The search statement: conditions with bound values, the fixed filter, the
// order and the first search's row limit.
#include "records/query/RecordSearch.h"

#include <algorithm>
#include <regex>

#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Pickers.h"
#include "records/query/ComparedValue.h"
#include "records/query/ConditionGroup.h"

namespace records {

namespace {

// The name follows the count of values already bound, so it is taken after pushing: the first
// value is :ov_s1, the third :ov_s3.
std::string paramName(const std::vector<data::Value>& params) {
  return ":ov_s" + std::to_string(params.size());
}

// Adds a value and returns the placeholder that stands for it.
template <class T>
std::string bindValue(std::vector<data::Value>& params, T value) {
  params.emplace_back(std::move(value));
  return paramName(params);
}

// Adds a value compared with a column and returns what stands for it there;
// a value no column of the kind holds is not bound and stands as NULL,
// which no comparison matches.
std::string bindCompared(std::vector<data::Value>& params, std::string_view kind,
                         data::Value value) {
  // Pushed before naming so the placeholder carries its own position; substr(1) turns ":ov_s3"
  // into "ov_s3" because ov_ComparedParamText adds the colon itself.
  params.push_back(value);
  if (auto text = ov_ComparedParamText(kind, paramName(params).substr(1), value)) return *text;
  // Popping the value keeps numbering dense: the next bound value reuses this number, and no
  // parameter lacks a placeholder.
  params.pop_back();
  return "NULL";
}

// The digits of the text read as a number; 0 when there are none (or too many).
long long digitsNumber(std::string_view text) {
  const std::string digits = core::ReturnNumbers(text);
  // More than eighteen digits could overflow std::stoll, so such text reads as 0, as does text
  // without digits.
  if (digits.empty() || digits.size() > 18) return 0;
  return std::stoll(digits);
}

// A typed number: an integer, a decimal with either separator, or else its
// digits (the check let it through on them).
data::Value numberValue(std::string_view content) {
  const std::string text = base::trim(content);
  // Whole numbers are tried first; then a comma counts as the point and exactly one separator
  // makes a decimal: "3,5" reads 3.5, while "1.234,5" becomes "1.234.5" and falls back to its
  // digits, 12345.
  if (auto n = base::parseInt(text)) return static_cast<std::int64_t>(*n);
  std::string dotted = text;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  if (std::count(dotted.begin(), dotted.end(), '.') == 1)
    if (auto d = data::Decimal::Parse(dotted)) return *d;
  return static_cast<std::int64_t>(digitsNumber(text));
}

// An unreadable date compares as the zero date, as the screens always did.
data::DateTime dateValue(std::string_view content, std::string_view format) {
  return ov_ReadSearchDate(content, format).value_or(data::DateTime{});
}

// The three pattern operators share LIKE, with wildcards added by filterValue; soEqual and any
// other value compare with "=".
const char* operatorText(int op) {
  switch (op) {
    case soGreater:
      return " > ";
    case soLess:
      return " < ";
    case soGreaterOrEqual:
      return " >= ";
    case soLessOrEqual:
      return " <= ";
    case soBeginsWith:
    case soEndsWith:
    case soContains:
      return " LIKE ";
    default:
      return " = ";
  }
}

// Checks one filter and settles its operator; a refusal stops the search.
std::optional<TOVSearchRefusal> check(TOVSearchFilter& filter) {
  // The filter is the builder's own copy, so settling the operator here leaves the request
  // unchanged; an operator outside the combo's range counts as soContains.
  if (filter.op < soGreater || filter.op > soEqual) filter.op = soContains;
  switch (filter.kind) {
    case TOVSearchFieldKind::Number:
    case TOVSearchFieldKind::DateTime: {
      const bool likeOperator =
          filter.op == soBeginsWith || filter.op == soEndsWith || filter.op == soContains;
      // A number or date needs a positive number from its digits: "0", "abc" and nineteen digits
      // are refused, and a pattern operator becomes equality.
      if (digitsNumber(filter.content) <= 0) return TOVSearchRefusal::ContentMustBeNumeric;
      if (likeOperator) filter.op = soEqual;
      return std::nullopt;
    }
    case TOVSearchFieldKind::Text:
      // Text filters take only the pattern operators and soEqual; the four comparisons (positions
      // 0 to 3) refuse the search.
      if (filter.op <= soLessOrEqual) return TOVSearchRefusal::InvalidOperator;
      return std::nullopt;
    case TOVSearchFieldKind::Other:
      filter.op = soEqual;
      return std::nullopt;
  }
  return std::nullopt;
}

// Numbers and dates are converted and never get wildcards; text gets them by operator, e.g. "ab"
// binds "%ab%" with soContains and "ab" with soEqual.
data::Value filterValue(const TOVSearchFilter& filter, std::string_view dateFormat) {
  const std::string content = base::trim(filter.content);
  switch (filter.kind) {
    case TOVSearchFieldKind::Number:
      return numberValue(content);
    case TOVSearchFieldKind::DateTime:
      return dateValue(content, dateFormat);
    default:
      break;
  }
  switch (filter.op) {
    case soBeginsWith:
      return content + "%";
    case soEndsWith:
      return "%" + content;
    case soContains:
      return "%" + content + "%";
    default:
      return content;
  }
}

std::string condition(const TOVSearchFilter& filter, std::string_view dateFormat,
                      std::string_view kind, std::vector<data::Value>& params) {
  // Only the screen's expression is written into the text; the typed value is bound, or NULL when
  // no column of the kind can hold it.
  return filter.expression + operatorText(filter.op) +
         bindCompared(params, kind, filterValue(filter, dateFormat));
}

// The order's terms without their direction, lower-cased, without quotes
// and blanks: "tab.codigo" for ` tab."CODIGO" DESC NULLS LAST`.
std::vector<std::string> orderedExpressions(std::string_view order) {
  // Starts with one empty term for the first character to join; each comma outside parentheses and
  // quotes opens the next. Quote marks are dropped, their contents kept.
  std::vector<std::string> terms(1);
  int depth = 0;
  char quote = 0;
  for (char c : order) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        terms.back() += c;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
      continue;
    }
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (c == ',' && depth == 0)
      terms.emplace_back();
    else
      terms.back() += c;
  }
  static const std::regex direction(R"((\s+(asc|desc))?(\s+nulls\s+(first|last))?\s*$)",
                                    std::regex::icase);
  for (std::string& term : terms) {
    term = std::regex_replace(base::trim(term), direction, "");
    std::erase_if(term, [](unsigned char c) { return std::isspace(c) != 0; });
    term = base::asciiLower(term);
  }
  return terms;
}

bool startsWithSelect(std::string_view sql) {
  const std::string t = base::asciiLower(base::trim(sql));
  return t.rfind("select", 0) == 0;
}

}  // namespace

TOVSearchFieldKind ov_SearchFieldKind(data::FieldType type) {
  // Checked in this order, so the first matching family decides the kind.
  if (data::IsStringType(type)) return TOVSearchFieldKind::Text;
  if (data::IsDateTimeType(type)) return TOVSearchFieldKind::DateTime;
  if (data::IsIntegerType(type) || data::IsFloatType(type)) return TOVSearchFieldKind::Number;
  return TOVSearchFieldKind::Other;
}

std::optional<data::DateTime> ov_ReadSearchDate(std::string_view text,
                                                std::string_view shortDateFormat) {
  const auto value = ui::parseDateTime(base::trim(text), shortDateFormat);
  if (!value) return std::nullopt;
  const ui::DateTimeParts p = ui::decodeDateTime(*value);
  return data::DateTime::Date(p.year, p.month, p.day);
}

std::string ov_SearchBaseOf(std::string_view gridSql) {
  const std::string lower = base::asciiLower(gridSql);
  // The conditions group written directly after WHERE is cut first, untrimmed; failing that, the
  // text before the order clause, which the builder writes with these three blanks.
  if (const size_t at = lower.find(" where ((  (("); at != std::string::npos)
    return std::string(gridSql.substr(0, at));
  if (const size_t at = lower.find(" order by   "); at != std::string::npos)
    return base::trim(gridSql.substr(0, at));
  return base::trim(gridSql);
}

std::string ov_TotalOrder(std::string_view gridSql, std::string_view order,
                          const std::vector<std::string>& keys, std::string_view direction) {
  static const std::regex tabAlias(R"(\btab\b)", std::regex::icase);
  const std::string sql(gridSql);
  // The alias test is a whole-word, case-insensitive match anywhere in the grid query; with no
  // keys the order is returned as given.
  if (keys.empty() || !std::regex_search(sql, tabAlias)) return std::string(order);
  std::vector<std::string> named = orderedExpressions(order);
  std::string tiebreak;
  for (const std::string& key : keys) {
    // One key that is not a plain identifier abandons the whole tiebreak, including keys already
    // accepted.
    if (!data::IsPlainIdentifier(key)) return std::string(order);
    const std::string lower = base::asciiLower(key);
    // A key already ordered by, bare or as tab.key, is skipped; adding each new key to named also
    // skips a key listed twice.
    if (std::ranges::find(named, lower) != named.end() ||
        std::ranges::find(named, "tab." + lower) != named.end())
      continue;
    named.push_back("tab." + lower);
    tiebreak += ", tab." + key + " " + std::string(direction);
  }
  if (tiebreak.empty()) return std::string(order);
  // Keys are compared lower-cased but written as given: order "tab.nome ASC" with keys {"ID"}
  // gives "tab.nome ASC, tab.ID DESC ".
  return base::trim(order) + tiebreak + " ";
}

std::string ov_QuickSearchCondition(const std::vector<TOVSearchField>& fields,
                                    std::string_view text, std::string_view shortDateFormat,
                                    std::string_view databaseKind,
                                    std::vector<data::Value>& params) {
  const std::string typed = base::trim(text);
  if (typed.empty()) return {};
  std::string terms;
  for (const TOVSearchField& field : fields) {
    if (base::trim(field.expression).empty()) continue;
    std::string term;
    switch (field.kind) {
      case TOVSearchFieldKind::Number:
        // A number field joins only when parseInt reads the typed text, a date field only when it
        // reads as a date; text fields always join, with the text wrapped in % wildcards.
        if (auto n = base::parseInt(typed))
          term = " ( " + field.expression + "=" +
                 bindCompared(params, databaseKind, static_cast<std::int64_t>(*n)) + " )";
        break;
      case TOVSearchFieldKind::DateTime:
        if (auto d = ov_ReadSearchDate(typed, shortDateFormat))
          term = " ( " + field.expression + "=" + bindCompared(params, databaseKind, *d) + " )";
        break;
      case TOVSearchFieldKind::Text:
        term = " ( " + field.expression + " like " +
               bindCompared(params, databaseKind, "%" + typed + "%") + " )";
        break;
      case TOVSearchFieldKind::Other:
        break;
    }
    if (term.empty()) continue;
    if (!terms.empty()) terms += " or ";
    terms += term;
  }
  return terms;
}

std::variant<TOVSearchStatement, TOVSearchRefusal> ov_BuildSearchStatement(
    const TOVSearchRequest& request) {
  std::optional<TOVSearchFilter> first, second;
  // Copies of the request's filters, so check can settle their operators; a filter with a blank
  // expression or content is ignored.
  if (request.filter1 && !base::trim(request.filter1->expression).empty() &&
      !base::trim(request.filter1->content).empty())
    first = request.filter1;
  // A second filter counts only beside a first one.
  if (first && request.filter2 && !base::trim(request.filter2->expression).empty() &&
      !base::trim(request.filter2->content).empty())
    second = request.filter2;
  // Every kept filter is checked before anything is bound, so a refusal leaves no parameters and
  // stops the search even when quick text is given.
  for (auto* filter : {&first, &second})
    if (*filter)
      if (auto refusal = check(**filter)) return *refusal;

  TOVSearchStatement out;
  // Everything the user asks for is one group beneath the fixed filter: an
  // OR between the filters must never reach past the screen's own scope.
  std::string asked;
  // The quick search binds only for fields giving a term, so when it returns empty the filters'
  // numbering starts at :ov_s1.
  const std::string quick =
      ov_QuickSearchCondition(request.quickFields, request.quickText, request.shortDateFormat,
                              request.databaseKind, out.params);
  if (!quick.empty()) {
    asked = quick;
  } else {
    if (first) {
      asked = condition(*first, request.shortDateFormat, request.databaseKind, out.params);
      if (second)
        asked = "((" + asked + ")" + (request.andCombine ? " AND " : " OR ") + " (" +
                condition(*second, request.shortDateFormat, request.databaseKind, out.params) +
                "))";
    }
    if (request.dateRange && !base::trim(request.dateRange->expression).empty()) {
      const std::string& e = request.dateRange->expression;
      // The range's date parts are bound directly, without ov_ComparedParamText, and both ends are
      // inclusive.
      const std::string from = bindValue(out.params, request.dateRange->start.DatePart());
      const std::string to = bindValue(out.params, request.dateRange->end.DatePart());
      const std::string range = "( (" + e + " >= " + from + ")  AND (" + e + " <= " + to + ") )";
      asked += asked.empty() ? range : " AND " + range;
    }
  }
  // The filter marker opens the group, so that the next search cuts it away
  // (ov_SearchBaseOf).
  const std::string conditions = asked.empty() ? std::string() : "((  ((" + asked + ")) )) ";

  std::string sql = request.base;
  // A fixed filter that holds an OR of its own is grouped as well.
  const std::string fixed = ov_GroupedCondition(base::trim(request.fixedFilter));
  if (!fixed.empty()) sql += " WHERE " + fixed;
  if (!conditions.empty()) sql += (fixed.empty() ? " WHERE " : " AND ") + conditions;
  const std::string order = base::trim(request.order);
  // Without a stored order the key descends; the grid base decides whether key columns are added
  // as a tiebreak.
  sql += " order by   " + ov_TotalOrder(request.base,
                                        order.empty() ? "tab." + request.pk + " DESC " : order,
                                        request.keys);
  sql = core::RemoveLineBreaks(sql);

  if (request.rowLimit) {
    const std::string n = std::to_string(std::max(0, *request.rowLimit));
    if (request.databaseKind == "SQLSERVER") {
      // SQL Server takes TOP after SELECT: "select a from t" becomes "SELECT TOP 50  a from t"; a
      // statement not starting with select gets no limit.
      if (startsWithSelect(sql)) sql = "SELECT TOP " + n + " " + base::trim(sql).substr(6);
    } else {
      sql += " " + request.limitKeyword + " " + n + " ";
    }
  }
  out.sql = std::move(sql);
  return out;
}

}  // namespace records
