// SQL text scanning for parameters and table names (see SqlText.h).
#include "platform/data/SqlText.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "platform/data/Connection.h"
#include "platform/data/TextFold.h"
#include "platform/data/Value.h"

namespace data {

namespace {

// Bytes at or above 0x80 count as name characters, so a UTF-8 encoded name is read whole.
bool IsIdentStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
// Digits and '$' may continue a name but never start one.
bool IsIdentChar(char c) {
  return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

// Skips the literal, quoted name or comment that starts at i, if one does;
// returns the position after it (or i when none starts there).
std::size_t SkipNonCode(std::string_view s, std::size_t i) {
  // The caller must keep i below s.size().
  const char c = s[i];
  if (c == '\'' || c == '"' || c == '`') {
    // A doubled quote stays inside; an E'...' string also escapes with '\'.
    const bool backslash = c == '\'' && i > 0 && (s[i - 1] == 'E' || s[i - 1] == 'e') &&
                           (i == 1 || !IsIdentChar(s[i - 2]));
    // With backslash escapes on, a backslash and the character after it are passed over together,
    // so in E'a\'b' the inner quote does not end the literal.
    std::size_t j = i + 1;
    while (j < s.size()) {
      if (backslash && s[j] == '\\') {
        j += 2;
        continue;
      }
      // A doubled quote such as 'it''s' is stepped over as a pair and does not end the literal.
      if (s[j] == c) {
        if (j + 1 < s.size() && s[j + 1] == c) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    // An unclosed literal or quoted name runs to the end of the text.
    return s.size();
  }
  if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
    const std::size_t e = s.find('\n', i);
    return e == std::string_view::npos ? s.size() : e + 1;
  }
  if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
    const std::size_t e = s.find("*/", i + 2);
    return e == std::string_view::npos ? s.size() : e + 2;
  }
  if (c == '$' && (i == 0 || !IsIdentChar(s[i - 1]))) {
    // $tag$ ... $tag$ (PostgreSQL bodies); a "$1" is no tag.
    std::size_t j = i + 1;
    while (j < s.size() && (IsIdentStart(s[j]) || std::isdigit(static_cast<unsigned char>(s[j])))) {
      // A digit right after '$' is a positional parameter like "$1", so nothing is skipped.
      if (j == i + 1 && std::isdigit(static_cast<unsigned char>(s[j]))) return i;
      ++j;
    }
    if (j < s.size() && s[j] == '$') {
      const std::string_view tag = s.substr(i, j - i + 1);
      const std::size_t e = s.find(tag, j + 1);
      // The closing tag is searched for after the opening one; "$$" is a valid empty tag.
      return e == std::string_view::npos ? s.size() : e + tag.size();
    }
  }
  // A '$' followed by a name but no closing '$' is not a tag and is left to the caller.
  return i;
}

// Words and single punctuation characters of the code outside literals and
// comments, with the parenthesis depth of each.
struct Token {
  // For a quoted name, the text without its quotes.
  std::string text;
  // A parenthesis carries the depth of the code around it, not the depth inside it.
  int depth = 0;
  // Set for "..." and `...` names, so a quoted "from" is never taken as a keyword.
  bool quoted = false;
  std::size_t at = 0;  // where it starts in the statement
};

// The limit caps the number of tokens read. Callers that need only the first words pass a small
// one, and a result of the full 200000 means the statement was cut short.
std::vector<Token> Tokens(std::string_view s, std::size_t limit = 200000) {
  std::vector<Token> out;
  int depth = 0;
  std::size_t i = 0;
  while (i < s.size() && out.size() < limit) {
    const char c = s[i];
    // Quoted names become tokens because they can be table names. Single-quoted literals and
    // comments are dropped below.
    if (c == '"' || c == '`') {
      const std::size_t e = SkipNonCode(s, i);
      // Without its quotes; an unclosed name runs to the end.
      const bool closed = e - i >= 2 && s[e - 1] == c;
      std::string name(s.substr(i + 1, e - i - 1 - (closed ? 1 : 0)));
      out.push_back({name, depth, true, i});
      i = e;
      continue;
    }
    const std::size_t skipped = SkipNonCode(s, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (IsIdentStart(c)) {
      std::size_t j = i;
      while (j < s.size() && IsIdentChar(s[j])) ++j;
      out.push_back({std::string(s.substr(i, j - i)), depth, false, i});
      i = j;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // In "f(x)", f, ( and ) are at depth 0 and x is at depth 1. An unmatched ')' drives the depth
    // below 0.
    out.push_back({std::string(1, c), c == '(' ? depth - 1 : depth, false, i});
    ++i;
  }
  return out;
}

}  // namespace

// Names are compared with case folded, so :Id and :id are one parameter. Returns -1 when the name
// is absent.
int ParsedSql::Find(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsFolded(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

ParsedSql ParseSql(std::string_view sql) {
  ParsedSql out;
  // The occurrences hold offsets into this copy, so they stay valid after the caller's text is
  // gone.
  out.text = std::string(sql);
  const std::string_view s = out.text;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t skipped = SkipNonCode(s, i);
    if (skipped != i) {
      i = skipped;
      continue;
    }
    if (s[i] != ':') {
      ++i;
      continue;
    }
    // "::" casts and ":=" assignments are no parameters.
    if (i + 1 < s.size() && (s[i + 1] == ':' || s[i + 1] == '=')) {
      i += 2;
      continue;
    }
    // The later colons of a run such as ":::" never start a parameter.
    if (i > 0 && s[i - 1] == ':') {
      ++i;
      continue;
    }
    if (i + 1 < s.size() && IsIdentStart(s[i + 1])) {
      std::size_t j = i + 1;
      while (j < s.size() && IsIdentChar(s[j]) && s[j] != '$') ++j;
      const std::string name(s.substr(i + 1, j - i - 1));
      int idx = out.Find(name);
      if (idx < 0) {
        idx = static_cast<int>(out.names.size());
        out.names.push_back(name);
      }
      // Each use is recorded, and a repeated name reuses its index: in ":x, :y, :x" the indexes
      // are 0, 1, 0.
      out.occurrences.push_back({i, j, static_cast<std::size_t>(idx)});
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

// This relies on the occurrences being in text order. Numbered output reuses a name's number ("$1,
// $2, $1"). Unnumbered output puts a "?" for every use, so a value must be bound for each use in
// turn.
std::string RewriteParams(const ParsedSql& sql, bool numbered) {
  std::string out;
  out.reserve(sql.text.size() + sql.occurrences.size() * 2);
  std::size_t pos = 0;
  for (const auto& ref : sql.occurrences) {
    out.append(sql.text, pos, ref.begin - pos);
    if (numbered) {
      out += "$" + std::to_string(ref.index + 1);
    } else {
      out += "?";
    }
    pos = ref.end;
  }
  out.append(sql.text, pos, std::string::npos);
  return out;
}

std::string FirstTableAfterFrom(std::string_view sql) {
  const std::vector<Token> tokens = Tokens(sql);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    // Only a FROM at depth 0 counts, so one inside a sub-select in the column list is passed over.
    if (t.quoted || t.depth != 0 || !EqualsFolded(t.text, "from")) continue;
    std::size_t j = i + 1;
    if (j >= tokens.size()) return {};
    if (!tokens[j].quoted && !IsIdentStart(tokens[j].text[0])) return {};  // "(" sub-select
    std::string name = tokens[j].text;
    // schema.table: keep the last part.
    while (j + 2 < tokens.size() && tokens[j + 1].text == "." && !tokens[j + 1].quoted) {
      j += 2;
      name = tokens[j].text;
    }
    return name;
  }
  return {};
}

std::string FirstKeyword(std::string_view sql) {
  // Only the first 4 tokens are read. Leading parentheses are skipped, so "(SELECT ...) UNION ..."
  // gives "select".
  const std::vector<Token> tokens = Tokens(sql, 4);
  for (const Token& t : tokens) {
    if (t.text == "(") continue;
    return FoldCase(t.text);
  }
  return {};
}

bool MayChangeSchema(std::string_view sql) {
  // Only the first word decides.
  const std::string first = FirstKeyword(sql);
  for (const char* verb :
       {"create", "alter", "drop", "recreate", "rename", "do", "call", "execute"})
    if (first == verb) return true;
  return false;
}

namespace {

// The name that starts at tokens[j] (schema.table: the table), folded; ""
// when tokens[j] is no name.
std::string NameAt(const std::vector<Token>& tokens, std::size_t j) {
  if (j >= tokens.size()) return {};
  if (!tokens[j].quoted && !IsIdentStart(tokens[j].text[0])) return {};
  std::string name = tokens[j].text;
  while (j + 2 < tokens.size() && tokens[j + 1].text == "." && !tokens[j + 1].quoted) {
    j += 2;
    name = tokens[j].text;
  }
  return FoldCase(name);
}

// The name after the first top-level `word`, or "*" when there is none.
std::string NameAfter(const std::vector<Token>& tokens, std::size_t from, std::string_view word) {
  for (std::size_t i = from; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.quoted || t.depth != 0 || !EqualsFolded(t.text, word)) continue;
    std::string name = NameAt(tokens, i + 1);
    // "*" stands for a table that could not be told from the text.
    return name.empty() ? "*" : name;
  }
  return "*";
}

}  // namespace

std::string WrittenTable(std::string_view sql) {
  // Every statement passes here: a read is told by its first word alone.
  const std::string verb = FirstKeyword(sql);
  // An empty statement writes nothing.
  if (verb.empty()) return {};
  for (const char* reads :
       {"select", "show", "explain", "describe", "desc", "values", "set", "pragma", "use", "begin",
        "start", "commit", "rollback", "savepoint", "release", "end", "lock"})
    if (verb == reads) return {};
  // The written table must appear within the first 64 tokens, or the result is "*".
  const std::vector<Token> tokens = Tokens(sql, 64);
  std::size_t first = 0;
  while (first < tokens.size() && tokens[first].text == "(") ++first;
  if (verb == "insert" || verb == "replace" || verb == "merge" || verb == "upsert")
    return NameAfter(tokens, first + 1, "into");
  if (verb == "delete") return NameAfter(tokens, first + 1, "from");
  if (verb == "update") {
    std::size_t j = first + 1;
    if (j < tokens.size() && EqualsFolded(tokens[j].text, "or"))
      return NameAfter(tokens, j, "into");  // UPDATE OR INSERT INTO t
    // MySQL's LOW_PRIORITY and IGNORE may come between UPDATE and the table.
    while (j < tokens.size() && !tokens[j].quoted &&
           (EqualsFolded(tokens[j].text, "low_priority") || EqualsFolded(tokens[j].text, "ignore")))
      ++j;
    std::string name = NameAt(tokens, j);
    return name.empty() ? "*" : name;
  }
  // Any other verb, such as WITH, is taken to write an unknown table.
  return "*";
}

std::vector<std::string> TablesRead(std::string_view sql) {
  const std::vector<Token> tokens = Tokens(sql);
  std::vector<std::string> out;
  // A FROM or JOIN at any depth counts, so tables read by sub-selects are listed too. Each folded
  // name appears once.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.quoted || !(EqualsFolded(t.text, "from") || EqualsFolded(t.text, "join"))) continue;
    std::string name = NameAt(tokens, i + 1);
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(std::move(name));
  }
  return out;
}

bool IsWindowableSelect(std::string_view sql) {
  const std::vector<Token> tokens = Tokens(sql);
  // At the token cap the statement was not read whole, so it is not windowed.
  if (tokens.empty() || tokens.size() >= 200000) return false;
  const std::string first = FoldCase(tokens.front().text);
  if (first != "select" && first != "with") return false;
  std::size_t order = tokens.size();
  // The last ORDER BY at depth 0 is kept, which is the one that orders the whole result.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.quoted && t.depth == 0 && EqualsFolded(t.text, "order") &&
        EqualsFolded(tokens[i + 1].text, "by"))
      order = i;
  }
  if (order == tokens.size()) return false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.quoted) continue;
    // A ';' outside literals means more than one statement, and a negative depth means unbalanced
    // parentheses.
    if (t.text == ";" || t.depth < 0) return false;
    if (t.depth != 0) continue;
    // A row limit or lock of its own clashes with the window added at the
    // end; a second select or one that limits its rows at the start is left
    // alone whole.
    static constexpr std::string_view kAnywhere[] = {"union", "intersect", "except", "first",
                                                     "skip",  "top",       "into"};
    static constexpr std::string_view kAfterOrder[] = {"limit", "offset", "fetch",    "rows",
                                                       "for",   "lock",   "procedure"};
    for (std::string_view word : kAnywhere)
      if (EqualsFolded(t.text, word)) return false;
    // "SELECT * FROM t ORDER BY id" passes. Adding " LIMIT 10" fails here, because LIMIT comes
    // after the order.
    if (i > order)
      for (std::string_view word : kAfterOrder)
        if (EqualsFolded(t.text, word)) return false;
  }
  return true;
}

// Returns the offset of the depth-0 FROM of a plain SELECT, where more columns could go before it,
// or npos when the column list cannot take more.
std::size_t ExtensibleSelectFrom(std::string_view sql) {
  const std::vector<Token> tokens = Tokens(sql);
  const auto word = [](const Token& t, std::string_view w) {
    return !t.quoted && t.depth == 0 && EqualsFolded(t.text, w);
  };
  if (tokens.size() < 2 || !word(tokens[0], "select")) return std::string_view::npos;
  for (std::string_view limiter : {"distinct", "first", "skip", "top"})
    if (word(tokens[1], limiter)) return std::string_view::npos;
  std::size_t from = 0;
  // True where a new column-list item begins: at the start and after each depth-0 comma. Thus
  // "t.*" and "count(*)" are accepted and a bare "*" is not.
  bool itemStart = true;
  for (std::size_t i = 1; i < tokens.size() && from == 0; ++i) {
    if (word(tokens[i], "from"))
      from = i;
    else if (itemStart && word(tokens[i], "*"))
      return std::string_view::npos;  // a bare "*" takes no other column
    if (tokens[i].depth == 0) itemStart = word(tokens[i], ",");
  }
  // Without a FROM at depth 0 there is nothing to place columns before.
  if (from == 0) return std::string_view::npos;
  for (std::size_t i = from; i < tokens.size(); ++i)
    for (std::string_view set : {"union", "intersect", "except"})
      if (word(tokens[i], set)) return std::string_view::npos;
  return tokens[from].at;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  const auto first = static_cast<unsigned char>(name[0]);
  // The 0x80 check keeps locale-dependent letters out, so only ASCII is accepted.
  if (!(std::isalpha(first) && first < 0x80) && name[0] != '_') return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !(std::isalnum(u) || c == '_')) return false;
  }
  return true;
}

std::string QuoteIdentifier(DriverKind kind, std::string_view name) {
  if (!IsPlainIdentifier(name)) {
    // Only plain names get through, so the quotes added below never need escaping inside.
    throw DatabaseError("invalid identifier \"" + std::string(name) + "\"");
  }
  // A name such as order becomes `order` for MySQL and "order" for the others.
  if (kind == DriverKind::MYSQL) return "`" + std::string(name) + "`";
  return "\"" + std::string(name) + "\"";
}

}  // namespace data
