// Reading the lookup directive and writing the lookups' SQL texts.
#include "records/lookups/LookUpDirective.h"

#include <cctype>
#include <regex>
#include <stdexcept>

#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/data/TextFold.h"
#include "records/query/ComparedValue.h"
#include "records/query/RecordSearch.h"
#include "records/query/RecordSql.h"

namespace records {

namespace {

// An empty part never counts as found, though std::string_view::find would report an empty part at
// position 0.
bool has(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// The blank-separated words of a text.
std::vector<std::string> wordsOf(std::string_view text) {
  // Splits on blanks and tabs only, so runs of blanks give no empty words; "NOME  CODCID" gives
  // two words.
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The leading digits of at most `count` characters of text from `at`.
int digitsAt(std::string_view text, size_t at, size_t count, int fallback) {
  // Digits are gathered from the window of `count` characters starting at `at`. With count 2, at
  // most two digits reach std::stoi, so "@70" gives 70 and a bare "@" gives the fallback.
  std::string digits;
  for (size_t i = at; i < text.size() && i < at + count; ++i)
    if (std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
  return digits.empty() ? fallback : std::stoi(digits);
}

// Each table or column name passes through here before it is pasted into SQL text, so a name that
// is no plain identifier throws instead of reaching the statement.
std::string checkedName(const std::string& name) {
  if (!data::IsPlainIdentifier(name))
    throw std::invalid_argument("lookup: \"" + name + "\" is no table or column name");
  return name;
}

}  // namespace

bool ov_IsLookUpEditName(std::string_view name) {
  // The name is lower-cased once, so "edLkp" and "EDLKP" match alike, and the companion suffixes
  // are checked case-insensitively.
  const std::string lower = base::asciiLower(name);
  return lower.starts_with("edlkp") && !has(lower, "_setds") && !has(lower, "_pesqextra") &&
         !has(lower, "_codid");
}

bool ov_HasLookUpDirective(std::string_view hint, std::string_view dataField) {
  return has(hint, "[[") || has(dataField, "__");
}

std::string ov_LookUpTablePart(std::string_view editName) {
  // 5 is the length of "edLkp": "edLkpCIDADES__ENTREGA" gives "CIDADES__ENTREGA"; a name of five
  // characters or fewer gives "".
  return editName.size() > 5 ? std::string(editName.substr(5)) : std::string();
}

std::string ov_LookUpTable(std::string_view tablePart) {
  // Without "__", find returns npos and substr keeps the whole part.
  return std::string(tablePart.substr(0, tablePart.find("__")));
}

std::string ov_LookUpDataSourceName(std::string_view hint) {
  const size_t at = hint.find(" ds:");
  if (at == std::string_view::npos) return {};
  // The +4 skips " ds:". For "X ds:dm.dsA]] |", the rest is trimmed and cut at the first blank or
  // bar, giving "dm.dsA".
  std::string rest = ov_ReplaceAll(std::string(hint.substr(at + 4)), "]]", "");
  rest = base::trim(rest);
  return rest.substr(0, rest.find_first_of(" |"));
}

TOVLookUpDirective ov_ParseLookUpDirective(std::string_view hint, std::string_view dataField) {
  TOVLookUpDirective d;
  std::string h;
  if (has(hint, "[[")) {
    h = std::string(hint);
  } else {
    // Prepared earlier: "LIST__CODE" (or "LIST||SECOND__CODE").
    h = ov_ReplaceAll(std::string(dataField), "||", "+");
    h = ov_ReplaceAll(std::move(h), "__", " ");
  }
  h = ov_ReplaceAll(std::move(h), "[[", "");
  h = ov_ReplaceAll(std::move(h), "]]", "");
  // The blanks padded on both ends let a mark at the very start, such as "+", match " +" like any
  // other.
  h = " " + base::trim(h) + " ";

  // The marks count anywhere, with a blank before them.
  d.addButton = has(h, " +");
  d.codeVisible = has(h, " @");
  d.popup = has(h, " !");
  d.hasExtra = has(h, " #");
  d.noButtons = has(h, " *");
  d.searchOnly = has(h, " lkponlysearch");
  if (const size_t at = h.find(" tbl:"); at != std::string::npos) {
    // The tbl: value runs up to the next "|", then is trimmed.
    std::string value = h.substr(at + 5);
    value = base::trim(value.substr(0, value.find('|')));
    d.addTable = value;
  }
  // Gets the padded text, so a "ds:" at the very start is still found after its blank.
  d.dataSource = ov_LookUpDataSourceName(h);

  // The first segment: up to the first "|" outside parentheses (a join's
  // "|" stays).
  std::string first;
  // Depth never drops below zero, so a stray ")" cannot hide a later "|".
  int depth = 0;
  for (char c : h) {
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == '|' && depth == 0) break;
    first += c;
  }
  std::vector<std::string> words = wordsOf(first);
  if (words.empty()) return d;

  std::string display = words[0];
  // "NOME(PESSOAS|CODPES)" gives joinTable PESSOAS, joinField CODPES and display NOME; everything
  // from "(" is dropped even when no "|" precedes ")".
  if (const size_t open = display.find('('); open != std::string::npos) {
    const size_t bar = display.find('|', open);
    const size_t close = display.find(')', open);
    if (bar != std::string::npos && close != std::string::npos && bar < close) {
      d.joinTable = base::trim(display.substr(open + 1, bar - open - 1));
      d.joinField = base::trim(display.substr(bar + 1, close - bar - 1));
    }
    display.erase(open);
  }
  if (const size_t plus = display.find('+'); plus != std::string::npos) {
    // "NOME+FONE1" gives listField NOME and secondDisplay FONE1.
    d.secondDisplay = display.substr(plus + 1);
    display.erase(plus);
  }
  d.listField = display;
  // The second word is the code field unless it is a mark or a "ds:" or "tbl:" value; it is cut to
  // 50 characters.
  if (words.size() > 1) {
    const std::string& code = words[1];
    if (base::iequals(code, "lkponlysearch"))
      d.searchOnly = true;
    else if (code[0] != '@' && code[0] != '#' && code != "+" && code != "!" && code != "*" &&
             !code.starts_with("ds:") && !code.starts_with("tbl:"))
      d.codeField = code.substr(0, 50);
  }
  for (const std::string& word : words) {
    if (word[0] == '@' && d.codeVisible) d.codeWidth = digitsAt(word, 1, 2, 40);
    if (word[0] == '#' && d.hasExtra) {
      d.extraWidth = digitsAt(word, 1, 2, 70);
      // Skips the same at most two width digits digitsAt read. So "#15CIDADE=NOME" gives
      // extraWidth 15, extraField CIDADE and extraSearchColumn NOME, and "#CIDADE" searches CIDADE
      // itself.
      size_t from = 1;
      while (from < word.size() && from < 3 && std::isdigit(static_cast<unsigned char>(word[from])))
        ++from;
      std::string extra = word.substr(from);
      if (const size_t eq = extra.find('='); eq != std::string::npos) {
        d.extraSearchColumn = extra.substr(eq + 1);
        extra.erase(eq);
      }
      d.extraField = extra;
      if (d.extraSearchColumn.empty()) d.extraSearchColumn = extra;
    }
  }
  // A search-only lookup has no extra edit, whatever "#" said.
  if (d.searchOnly) d.hasExtra = false;
  return d;
}

std::string ov_LookUpRecordSql(bool firebird, const std::string& table, const std::string& key,
                               const TOVLookUpDirective& d, const std::string& joinKey,
                               const std::string& companyScope) {
  // Only the table names change case; key and join columns are checked but keep their case.
  auto tableName = [&](const std::string& t) {
    return checkedName(firebird ? base::asciiUpper(t) : base::asciiLower(t));
  };
  const std::string scope = companyScope.empty() ? std::string() : "and " + companyScope + " ";
  // For Firebird, table "cidades", key CODCID and no scope, this gives " Select * from CIDADES
  // where CODCID = :table_pk ". A scope needs the alias "tab", so that form selects tab.*.
  if (d.joinTable.empty())
    return scope.empty() ? " Select * from " + tableName(table) + " where " + checkedName(key) +
                               " = :table_pk "
                         : " Select tab.* from " + tableName(table) + " tab where tab." +
                               checkedName(key) + " = :table_pk " + scope;
  // The join adds tbJoin's list column, matching tbJoin.joinKey to tab.joinField. The display
  // column comes from the joined table.
  return " Select tab.*,  tbJoin." + checkedName(d.listField) + " from " + tableName(table) +
         " tab  left join " + tableName(d.joinTable) + " tbJoin  on tbJoin." +
         checkedName(joinKey) + " = tab." + checkedName(d.joinField) + " where tab." +
         checkedName(key) + " = :table_pk " + scope;
}

std::string ov_LookUpTextOf(std::string_view kind, std::string_view column) {
  const std::string c(column);
  if (kind == "MYSQL") return "CAST(" + c + " AS CHAR)";
  if (kind == "SQLITE") return "CAST(" + c + " AS TEXT)";
  if (kind == "PGSQL") return "CAST(" + c + " AS VARCHAR)";
  // FIREBIRD and any unnamed kind get a sized VARCHAR of kWidestComparedText characters.
  return "CAST(" + c + " AS VARCHAR(" + std::to_string(kWidestComparedText) + "))";
}

std::string ov_LookUpParamText(std::string_view kind, std::string_view name,
                               const data::Value& value) {
  return ov_ComparedParamOrNull(kind, name, value);
}

std::string ov_LookUpFilterText(std::string_view kind, std::string where,
                                const std::vector<data::Value>& values) {
  // The \b keeps ":lkp_w1" from matching inside a longer name. The greedy digits read ":lkp_w12"
  // as the 12th value, not the 1st.
  static const std::regex placeholder(R"(:lkp_w(\d+)\b)", std::regex::icase);
  std::string out;
  auto from = where.cbegin();
  for (std::sregex_iterator it(where.begin(), where.end(), placeholder), end; it != end; ++it) {
    const std::smatch& m = *it;
    // Copies the text between the previous match and this one unchanged.
    out.append(from, m[0].first);
    const auto n = base::parseInt(m[1].str());
    // The name is passed without its leading colon ("lkp_w2"). With two values, ":lkp_w0" and
    // ":lkp_w3" stay as written.
    out += n && *n >= 1 && static_cast<size_t>(*n) <= values.size()
               ? ov_LookUpParamText(kind, m[0].str().substr(1), values[static_cast<size_t>(*n - 1)])
               : m[0].str();
    from = m[0].second;
  }
  out.append(from, where.cend());
  return out;
}

std::vector<std::string> ov_LookUpSearchedColumns(std::string_view searchFields) {
  std::vector<std::string> columns;
  std::string fields(searchFields);
  // Everything after the last ";" is the key and is dropped. "a;fone1 as Telefone;b;key " gives a,
  // fone1 and b; a list without ";" gives none.
  const size_t last = fields.rfind(';');
  if (last == std::string::npos) return columns;
  fields = base::trim(fields.substr(0, last + 1));
  size_t start = 0;
  while (start < fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string::npos) end = fields.size();
    std::string column = base::trim(fields.substr(start, end - start));
    const std::string lower = base::asciiLower(column);
    // The lower-cased copy has the same length, so its " as " offset cuts the original column.
    if (const size_t as = lower.find(" as "); as != std::string::npos)
      column = base::trim(column.substr(0, as));
    if (!column.empty()) columns.push_back(column);
    start = end + 1;
  }
  return columns;
}

std::string ov_LookUpLikeCondition(std::string_view kind, const std::vector<std::string>& columns,
                                   const std::string& pattern) {
  // One parameter text serves every column: "( ( LOWER(...) LIKE p ESCAPE '!' ) OR ( ... ) )".
  const std::string param = ov_ComparedParamOrNull(kind, "lkp_s", pattern);
  std::string condition;
  for (const std::string& column : columns) {
    if (!condition.empty()) condition += " OR ";
    condition += "( LOWER(" + ov_LookUpTextOf(kind, column) + ") LIKE " + param + " ESCAPE '!' )";
  }
  return condition.empty() ? condition : "( " + condition + " )";
}

std::string ov_LookUpLikePattern(std::string_view typed) {
  std::string escaped;
  for (char c : data::FoldCase(typed)) {
    // Each "!", "%" and "_" is preceded by "!", matching the ESCAPE '!' above. "5%_" gives
    // "%5!%!_%".
    if (c == '!' || c == '%' || c == '_') escaped += '!';
    escaped += c;
  }
  return "%" + escaped + "%";
}

bool ov_LookUpKeyOrders(std::string_view sql, const std::string& key) {
  // The record lists' tiebreak takes a key only where it can stand.
  return !key.empty() && !ov_TotalOrder(sql, "", {key}).empty();
}

std::string ov_LookUpTotalOrder(std::string_view sql, std::string_view order,
                                const std::string& key, const std::vector<int>& sortablePlaces) {
  static const std::regex orderBy(R"(^\s*order\s+by\s+)", std::regex::icase);
  // Strips a leading "order by" of any case, so " Order by NOME" leaves the terms "NOME".
  std::string terms = base::trim(std::regex_replace(std::string(order), orderBy, ""));
  if (ov_LookUpKeyOrders(sql, key)) {
    std::string total = ov_TotalOrder(sql, terms, {key}, "ASC");
    // The leading ", " is removed so the result can follow "Order by" directly.
    if (total.starts_with(", ")) total.erase(0, 2);
    return " Order by " + base::trim(total);
  }
  // No usable key and no places: the clause is returned exactly as given.
  if (sortablePlaces.empty()) return std::string(order);
  std::string places;
  for (int place : sortablePlaces)
    places += (places.empty() ? "" : ", ") + std::to_string(place) + " ASC";
  // Terms "NOME" and places {1, 3} give " Order by NOME, 1 ASC, 3 ASC".
  return " Order by " + (terms.empty() ? places : terms + ", " + places);
}

std::string ov_LookUpPageSql(std::string_view kind, std::string sql, int start, int limit) {
  // For start 20 and limit 10: Firebird gets "ROWS 21 TO 30", the others "LIMIT 10 OFFSET 20".
  if (kind == "FIREBIRD")
    return sql + " ROWS " + std::to_string(start + 1) + " TO " + std::to_string(start + limit);
  return sql + " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(start);
}

std::string ov_LookUpCountSql(std::string_view sql) {
  // The derived table gets the name lkp_count; PostgreSQL and MySQL reject an unnamed one.
  return "SELECT COUNT(*) FROM ( " + std::string(sql) + " ) lkp_count";
}

std::string ov_LookUpCountedSql(std::string_view sql) {
  const size_t at = data::ExtensibleSelectFrom(sql);
  // npos means the select list cannot take another column, and the caller gets "".
  if (at == std::string_view::npos) return "";
  std::string head(sql.substr(0, at));
  while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
  return head + ", COUNT(*) OVER () AS " + std::string(kLookUpFoundColumn) + " " +
         std::string(sql.substr(at));
}

std::optional<data::Value> ov_LookUpKeyValue(std::string_view typed) {
  // The trimmed text "42" becomes the 64-bit key 42; anything base::parseInt rejects gives no key.
  if (auto n = base::parseInt(base::trim(typed))) return data::Value(static_cast<std::int64_t>(*n));
  return std::nullopt;
}

}  // namespace records
