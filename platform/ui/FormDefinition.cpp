/*
 * Turns the text of a form definition into a tree of DefinitionObject values, or throws
 * DefinitionError naming the file and line. tokenize() makes one pass over the text and yields
 * tokens that carry their line and whether blank space or a comment came before them; it always
 * ends with an EndOfFile token. Parser walks that vector by recursive descent: an object or
 * inherited header, then properties, child objects and 'end'. Line numbers matter to the grammar:
 * an object header and a property's name, '=' and value start must each be on one line. Adjacent
 * string parts are joined only when no space separates them.
 */
#include "platform/ui/FormDefinition.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

namespace ui {

// The message reads "file:line: what", and file and line are also kept on their own.
DefinitionError::DefinitionError(const std::string& file, int line, const std::string& what)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + what),
      file_(file),
      line_(line) {}

namespace {

enum class Tok { EndOfFile, Identifier, Number, Quoted, CharCode, Symbol, Other };

struct Token {
  Tok kind = Tok::EndOfFile;
  // For Quoted, a doubled quote has already been reduced to one and the closing quote dropped.
  std::string text;   // as written; the decoded text for Quoted
  char32_t code = 0;  // CharCode
  int line = 0;
  // parseString uses this to tell 'a'#13 (one string) from 'a' #13 (two values).
  bool spaced = true;  // a blank, comment or line end comes before it
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isIdentChar(char c) {
  return isIdentStart(c) || isDigit(c);
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

bool isSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Callers pass at most U+10FFFF and no surrogates; larger values would not fit these four bytes.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must be inside the text.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // min rejects overlong forms: a two-byte form that decodes below 0x80 fails here.
    if (c < min || c > 0x10FFFF || isSurrogate(c)) return false;
    i += extra + 1;
  }
  return true;
}

// The code after '#': decimal, or hexadecimal after '$'.
std::optional<char32_t> charCode(std::string_view digits) {
  int base = 10;
  if (digits.starts_with('$')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  char32_t code = 0;
  for (const char c : digits) {
    int d = -1;
    if (isDigit(c))
      d = c - '0';
    else if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f')
      d = lower(c) - 'a' + 10;
    if (d < 0) return std::nullopt;
    code = code * base + d;
    // Checked after each digit, so the value never gets far past the limit. Example "$41": 4, then
    // 4*16+1 = 65.
    if (code > 0x10FFFF) return std::nullopt;
  }
  return code;
}

// Integers (decimal or $hex) and floats; anything else in the run is invalid.
std::optional<DefinitionValue> parseNumber(std::string_view s) {
  DefinitionValue v;
  v.kind = DefinitionValue::Kind::Integer;
  std::string_view body = s;
  const bool negative = body.starts_with('-');
  if (negative) body.remove_prefix(1);
  const char* const end = s.data() + s.size();
  // "-$1F" reads 1F in base 16 as 31 and negates it to -31.
  if (body.starts_with('$')) {
    body.remove_prefix(1);
    long long n = 0;
    const auto [p, ec] = std::from_chars(body.data(), end, n, 16);
    // Rejects an empty "$", characters that are not hex digits, and values out of range for long
    // long.
    if (body.empty() || ec != std::errc{} || p != end) return std::nullopt;
    v.integer = negative ? -n : n;
    return v;
  }
  // digits [. digits] [E [+-] digits], checked by hand: from_chars would accept "inf" or "1."
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < body.size() && isDigit(body[i])) ++i;
    return i > from;
  };
  // Digits are required before and after '.', and after E, so "1." and ".5" are invalid. "12abc"
  // stops at 'a', and the check below then rejects it.
  if (!digits()) return std::nullopt;
  bool isFloat = false;
  if (i < body.size() && body[i] == '.') {
    ++i;
    if (!digits()) return std::nullopt;
    isFloat = true;
  }
  if (i < body.size() && lower(body[i]) == 'e') {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
    isFloat = true;
  }
  if (i != body.size()) return std::nullopt;
  if (isFloat) {
    v.kind = DefinitionValue::Kind::Float;
    // Parsing starts at s, not body, so a leading '-' is part of the value from_chars returns.
    const auto [p, ec] = std::from_chars(s.data(), end, v.number);
    if (ec != std::errc{} || p != end) return std::nullopt;
  } else {
    // Too large a decimal gives result_out_of_range, which makes the number invalid.
    const auto [p, ec] = std::from_chars(s.data(), end, v.integer);
    if (ec != std::errc{} || p != end) return std::nullopt;
  }
  return v;
}

std::vector<Token> tokenize(std::string_view text, const std::string& file) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto fail = [&](int line, const std::string& message) {
    throw DefinitionError(file, line, message);
  };
  std::vector<Token> tokens;
  int line = 1;
  // The first token counts as spaced.
  bool spaced = true;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line, ++i, spaced = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i, spaced = true;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
      spaced = true;
      continue;
    }
    if (c == '{') {
      // Brace comments do not nest: the first '}' closes the comment.
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) fail(line, "unterminated '{' comment");
      // Lines inside the comment are counted so that later tokens keep their true line numbers.
      line += static_cast<int>(std::count(text.begin() + i, text.begin() + close, '\n'));
      i = close + 1, spaced = true;
      continue;
    }

    Token t;
    t.line = line;
    t.spaced = spaced;
    spaced = false;
    size_t end = i + 1;
    if (c == '\'') {
      t.kind = Tok::Quoted;
      for (;; ++end) {
        // A string must close on the line it opened on.
        if (end >= n || text[end] == '\n' || text[end] == '\r') fail(line, "unterminated string");
        if (text[end] != '\'') {
          t.text += text[end];
        } else if (end + 1 < n && text[end + 1] == '\'') {
          t.text += '\'';
          ++end;
        } else {
          ++end;
          break;
        }
      }
      // A file saved in a legacy code page would otherwise leak broken text into pages.
      if (!isValidUtf8(t.text)) {
        fail(line, "invalid UTF-8 in a string (is the file saved as UTF-8?)");
      }
    } else if (c == '#') {
      t.kind = Tok::CharCode;
      while (end < n && (isIdentChar(text[end]) || text[end] == '$')) ++end;
      t.text = text.substr(i, end - i);
      const auto code = charCode(text.substr(i + 1, end - i - 1));
      if (!code) fail(line, "bad character code '" + t.text + "'");
      t.code = *code;
    } else if (isIdentStart(c)) {
      t.kind = Tok::Identifier;
      for (;;) {
        while (end < n && isIdentChar(text[end])) ++end;
        // Dotted parts are taken only when a letter or '_' follows the '.', so "Form1.Button1" is
        // one token and "a." stops before the dot.
        if (end + 1 >= n || text[end] != '.' || !isIdentStart(text[end + 1])) break;
        end += 2;
      }
      t.text = text.substr(i, end - i);
    } else if (isDigit(c) || c == '-' || c == '$') {
      // Take the whole run so that "12abc" is one invalid number, not a number and a name.
      t.kind = Tok::Number;
      // In a hex run, an 'e' is a digit, so a following '+' or '-' ends the token. "1e-5" stays
      // one token.
      const bool hex = c == '$' || (c == '-' && end < n && text[end] == '$');
      while (end < n) {
        const char d = text[end];
        const bool exponentSign = !hex && (d == '+' || d == '-') && lower(text[end - 1]) == 'e';
        // A lone "-" also becomes a Number token, and parseNumber then reports it as an invalid
        // number.
        if (!isIdentChar(d) && d != '.' && d != '$' && !exponentSign) break;
        ++end;
      }
      t.text = text.substr(i, end - i);
    } else if (std::string_view("=:[],()+").find(c) != std::string_view::npos) {
      t.kind = Tok::Symbol;
      t.text = c;
    } else {
      t.kind = Tok::Other;
      // A UTF-8 lead byte takes its continuation bytes along, so error messages show the whole
      // character.
      if (static_cast<unsigned char>(c) >= 0xC0) {
        while (end < n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      }
      t.text = text.substr(i, end - i);
    }
    tokens.push_back(std::move(t));
    i = end;
  }
  Token eof;
  // A final line end does not start another line.
  eof.line = (line > 1 && text.ends_with('\n')) ? line - 1 : line;
  tokens.push_back(std::move(eof));
  return tokens;
}

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file)
      : tokens_(std::move(tokens)), file_(file) {}

  DefinitionObject parseFile() {
    const Token& first = peek();
    DefinitionObject top;
    if (isKeyword(first, "object") || isKeyword(first, "inherited")) {
      top = parseObject();
    } else if (first.kind == Tok::Identifier && isSymbol(tokens_[pos_ + 1], '=')) {
      error(first.line, "property line outside any object");
    } else {
      unexpected(first, "'object' or 'inherited' expected");
    }
    const Token& rest = peek();
    if (rest.kind != Tok::EndOfFile) {
      error(rest.line, "text after the top object's 'end': " + describe(rest));
    }
    return top;
  }

 private:
  const Token& peek() const { return tokens_[pos_]; }
  // next() never moves past EndOfFile, so peek() remains valid however often the parser reads at
  // the end.
  const Token& next() {
    const Token& t = tokens_[pos_];
    if (t.kind != Tok::EndOfFile) ++pos_;
    return t;
  }

  static bool isKeyword(const Token& t, std::string_view word) {
    // Keywords and true/false match in any letter case.
    return t.kind == Tok::Identifier && lowered(t.text) == word;
  }
  static bool isSymbol(const Token& t, char c) {
    return t.kind == Tok::Symbol && t.text.front() == c;
  }
  static bool isPlainName(const Token& t) {
    return t.kind == Tok::Identifier && t.text.find('.') == std::string::npos;
  }
  static bool isStringPart(const Token& t) {
    return t.kind == Tok::Quoted || t.kind == Tok::CharCode;
  }

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Tok::EndOfFile:
        return "end of file";
      case Tok::Quoted:
      case Tok::CharCode:
        return "a string";
      case Tok::Other:
        // Control characters are printed as a code, since the raw byte would be unreadable in the
        // message.
        if (static_cast<unsigned char>(t.text[0]) < 0x20 || t.text[0] == 0x7F) {
          return "character #" + std::to_string(static_cast<int>(t.text[0]));
        }
        [[fallthrough]];
      default:
        return "'" + t.text + "'";
    }
  }

  [[noreturn]] void error(int line, const std::string& message) const {
    throw DefinitionError(file_, line, message);
  }
  // The wrong token t stands where `expected` should.
  [[noreturn]] void unexpected(const Token& t, const std::string& expected) const {
    if (t.kind == Tok::EndOfFile) error(t.line, "unexpected end of file: " + expected);
    error(t.line, expected + ", found " + describe(t));
  }
  // Something is missing at the end of `line`; name the next token only if it is on that line.
  [[noreturn]] void missing(int line, std::string message) const {
    const Token& t = peek();
    if (t.kind != Tok::EndOfFile && t.line == line) message += ", found " + describe(t);
    error(line, message);
  }

  DefinitionObject parseObject() {
    const Token& head = next();
    DefinitionObject obj;
    obj.inherited = isKeyword(head, "inherited");
    obj.line = head.line;
    // Name, ':' and class name must all be on the header's line, or the header is reported as
    // incomplete.
    if (!isPlainName(peek()) || peek().line != head.line) {
      missing(head.line, "name expected after '" + lowered(head.text) + "'");
    }
    obj.name = next().text;
    if (!isSymbol(peek(), ':') || peek().line != head.line) {
      missing(head.line, "':' expected after the object name '" + obj.name + "'");
    }
    next();
    if (!isPlainName(peek()) || peek().line != head.line) {
      missing(head.line, "class name expected after '" + obj.name + ":'");
    }
    obj.className = next().text;

    // Child names are compared in lower case, so "Button1" and "button1" clash. The error quotes
    // the line of the first one.
    std::unordered_map<std::string, int> childLines;  // lowered name -> line
    for (;;) {
      const Token& t = peek();
      if (t.kind == Tok::EndOfFile) {
        error(t.line, "unexpected end of file: 'end' expected for object '" + obj.name +
                          "' of line " + std::to_string(obj.line));
      }
      if (isKeyword(t, "end")) {
        next();
        return obj;
      }
      if (isKeyword(t, "object") || isKeyword(t, "inherited")) {
        DefinitionObject child = parseObject();
        const auto [it, added] = childLines.emplace(lowered(child.name), child.line);
        if (!added) {
          error(child.line, "duplicate child name '" + child.name + "' in object '" + obj.name +
                                "' (first on line " + std::to_string(it->second) + ")");
        }
        obj.children.push_back(std::move(child));
      } else if (t.kind == Tok::Identifier) {
        obj.properties.push_back(parseProperty());
      } else {
        unexpected(t, "property name, 'object', 'inherited' or 'end' expected");
      }
    }
  }

  DefinitionProperty parseProperty() {
    const Token& name = next();
    DefinitionProperty prop;
    prop.name = name.text;
    prop.line = name.line;
    // The '=' must be on the same line as the name, or the name is reported as lacking one.
    if (!isSymbol(peek(), '=') || peek().line != name.line) {
      missing(name.line, "'=' expected after property name '" + prop.name + "'");
    }
    next();
    // The value starts on the property's line, so a forgotten value is not taken from the next.
    const std::string expected = "value expected for property '" + prop.name + "'";
    if (peek().kind == Tok::EndOfFile || peek().line != name.line) error(name.line, expected);
    prop.value = parseValue(expected);
    return prop;
  }

  DefinitionValue parseValue(const std::string& expected) {
    const Token& t = peek();
    DefinitionValue v;
    // Strings, numbers, bare names (or Boolean), sets and string lists are the only values
    // accepted; each branch consumes exactly its own tokens.
    if (isStringPart(t)) {
      v.kind = DefinitionValue::Kind::String;
      v.text = parseString();
      return v;
    }
    if (t.kind == Tok::Number) {
      next();
      auto number = parseNumber(t.text);
      if (!number) error(t.line, "invalid number '" + t.text + "'");
      // Returns the value parseNumber built, so its kind (Integer or Float) comes from there.
      return std::move(*number);
    }
    if (isPlainName(t)) {
      next();
      const std::string word = lowered(t.text);
      if (word == "true" || word == "false") {
        v.kind = DefinitionValue::Kind::Boolean;
        v.boolean = word == "true";
      } else {
        v.kind = DefinitionValue::Kind::Identifier;
        v.text = t.text;
      }
      return v;
    }
    if (isSymbol(t, '[')) return parseSet();
    if (isSymbol(t, '(')) return parseStringList();
    // Dotted names (references to other objects), collections and the like.
    unexpected(t, expected);
  }

  // Adjacent parts form one string; '+' joins strings, also across lines.
  std::string parseString() {
    std::string out;
    for (;;) {
      // The first part is taken even after a space; each later part must touch the one before it.
      for (bool first = true; isStringPart(peek()) && (first || !peek().spaced); first = false) {
        const Token& part = next();
        if (part.kind == Tok::Quoted) {
          out += part.text;
          continue;
        }
        char32_t code = part.code;
        // Files written from UTF-16 text carry characters beyond the BMP as surrogate pairs.
        const Token& low = peek();
        if (code >= 0xD800 && code <= 0xDBFF && low.kind == Tok::CharCode && !low.spaced &&
            low.code >= 0xDC00 && low.code <= 0xDFFF) {
          // Example: #$D800#$DC00 gives 0x10000 + (0 << 10) + 0 = 0x10000. The low half is
          // consumed here, so it is not read again.
          code = 0x10000 + ((code - 0xD800) << 10) + (next().code - 0xDC00);
        }
        // A surrogate that did not pair up, alone or in reversed order, is an error; it has no
        // UTF-8 form.
        if (isSurrogate(code)) error(part.line, "bad character code '" + part.text + "'");
        appendUtf8(out, code);
      }
      // parseString does not check lines, so a string continued with '+' may go on over the
      // following lines.
      if (!isSymbol(peek(), '+')) return out;
      const Token& plus = next();
      if (!isStringPart(peek())) {
        if (peek().kind == Tok::EndOfFile) unexpected(peek(), "string expected after '+'");
        // The error names the line of the '+', even when the token that follows is on a later
        // line.
        error(plus.line, "string expected after '+', found " + describe(peek()));
      }
    }
  }

  DefinitionValue parseSet() {
    next();
    DefinitionValue v;
    v.kind = DefinitionValue::Kind::Set;
    // "[]" yields an empty set. Otherwise each item is a plain name, followed by ',' or by the
    // closing ']'.
    if (isSymbol(peek(), ']')) {
      next();
      return v;
    }
    for (;;) {
      if (!isPlainName(peek())) unexpected(peek(), "identifier expected in a set");
      v.items.push_back(next().text);
      // The separator is consumed before it is checked, so the error names the token that was
      // found.
      const Token& separator = next();
      if (isSymbol(separator, ']')) return v;
      if (!isSymbol(separator, ',')) unexpected(separator, "']' or ',' expected in a set");
    }
  }

  DefinitionValue parseStringList() {
    next();
    DefinitionValue v;
    v.kind = DefinitionValue::Kind::StringList;
    for (;;) {
      if (isSymbol(peek(), ')')) {
        next();
        return v;
      }
      if (!isStringPart(peek())) unexpected(peek(), "')' expected in a string list");
      // Items have no separators between them: ('a' 'b') gives two items, and ('a'#13 'b') gives
      // "a" followed by character 13, then "b".
      v.items.push_back(parseString());
    }
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  // A reference to the caller's file name; the Parser must not outlive the string it refers to.
  const std::string& file_;
};

}  // namespace

// The token vector is moved into the parser. Errors from either stage propagate to the caller as
// DefinitionError.
DefinitionObject parseFormDefinition(std::string_view text, const std::string& fileName) {
  return Parser(tokenize(text, fileName), fileName).parseFile();
}

}  // namespace ui
