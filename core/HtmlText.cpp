/*
 * Strips or rewrites HTML for messages and lowers text for comparisons. ov_SafeHtml walks the
 * input once. Text outside "<" is copied as it is, and each "<" is parsed by readTag. A listed tag
 * is written again by rebuild from its parsed name and the attributes it allows; any other "<"
 * becomes "&lt;", and scanning resumes right after it. rebuild uses safeAddress, safeStyle and
 * attributeText to decide on and quote attribute values.
 */
#include "core/HtmlText.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/base/Text.h"
#include "platform/base/Utf8.h"

namespace core {

std::string ov_StripHtmlTags(std::string_view pHtml) {
  std::string text(pHtml);
  // After an erase the search restarts at the same position, where the following text has moved,
  // so "<b>x</b>" becomes "x".
  for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open)) {
    size_t close = text.find('>', open + 1);
    if (close == std::string::npos) break;  // a lone "<": the rest is text
    text.erase(open, close - open + 1);
  }
  return base::trim(text);
}

namespace {

// Entries are compared against the lowered tag name, so they must stay lower case.
constexpr std::array<std::string_view, 39> kKeptTags = {
    "a",     "b",     "big", "blockquote", "br",    "center", "code",   "div",    "em",  "font",
    "h1",    "h2",    "h3",  "h4",         "h5",    "h6",     "hr",     "i",      "img", "li",
    "ol",    "p",     "pre", "s",          "small", "span",   "strike", "strong", "sub", "sup",
    "table", "tbody", "td",  "tfoot",      "th",    "thead",  "tr",     "u",      "ul"};

// Attributes without any effect beyond the look of the element.
constexpr std::array<std::string_view, 11> kPlainAttributes = {
    "class", "align",  "title",   "color",   "size", "face",
    "width", "height", "colspan", "rowspan", "alt"};

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// An address that cannot run script: web, mail or page-relative. Entities
// and a colon outside the allowed schemes are refused, so no spelling of
// "javascript:" gets through.
bool safeAddress(std::string_view value, bool picture) {
  std::string lower = base::asciiLower(base::trimView(value));
  for (std::string_view prefix : {"http://", "https://", "/", "#", "./", "../"})
    if (lower.starts_with(prefix)) return true;
  if (!picture && lower.starts_with("mailto:")) return true;
  if (picture && lower.starts_with("data:image/")) return true;
  // Anything else must hold no colon and no "&", as a relative "page.html" does. "mailto:" is
  // accepted only for links and "data:image/" only for pictures.
  return lower.find(':') == std::string::npos && lower.find('&') == std::string::npos;
}

bool safeStyle(std::string_view value) {
  // The check runs on the lowered value, so "URL(" or "Expression" is refused too, and any listed
  // piece refuses the whole style.
  std::string lower = base::asciiLower(value);
  for (std::string_view bad :
       {"url(", "expression", "javascript", "behavior", "binding", "@import", "\\", "&", "<"})
    if (lower.find(bad) != std::string::npos) return false;
  return true;
}

// The value goes between double quotes, so a quote inside it would otherwise end the attribute.
std::string attributeText(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

struct Tag {
  bool closing = false;
  std::string name;                                             // lower case
  std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case
  // ov_SafeHtml resumes scanning from end.
  size_t end = 0;                                               // position after ">"
};

// The tag that starts at html[at] == '<'; false when there is none (no name
// right after the sign, or no ">" that ends it).
bool readTag(std::string_view html, size_t at, Tag& tag) {
  const size_t n = html.size();
  size_t pos = at + 1;
  if (pos < n && html[pos] == '/') tag.closing = true, ++pos;
  if (pos >= n || !isAsciiLetter(html[pos])) return false;
  size_t nameStart = pos;
  while (pos < n && (isAsciiLetter(html[pos]) || isAsciiDigit(html[pos]))) ++pos;
  tag.name = base::asciiLower(html.substr(nameStart, pos - nameStart));
  // The name must end at a blank, "/", ">" or the end of the input, so "<b!>" is no tag and shows
  // as text.
  if (pos < n && !isSpace(html[pos]) && html[pos] != '/' && html[pos] != '>') return false;
  for (;;) {
    while (pos < n && (isSpace(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= n) return false;
    if (html[pos] == '>') {
      tag.end = pos + 1;
      return true;
    }
    size_t attrStart = pos;
    while (pos < n && !isSpace(html[pos]) && html[pos] != '/' && html[pos] != '>' &&
           html[pos] != '=')
      ++pos;
    std::string name = base::asciiLower(html.substr(attrStart, pos - attrStart));
    while (pos < n && isSpace(html[pos])) ++pos;
    std::string value;
    if (pos < n && html[pos] == '=') {
      ++pos;
      while (pos < n && isSpace(html[pos])) ++pos;
      if (pos < n && (html[pos] == '"' || html[pos] == '\'')) {
        size_t close = html.find(html[pos], pos + 1);
        // A quote that never closes makes the whole tag unreadable, so it shows as text.
        if (close == std::string_view::npos) return false;
        value = html.substr(pos + 1, close - pos - 1);
        pos = close + 1;
      } else {
        size_t valueStart = pos;
        while (pos < n && !isSpace(html[pos]) && html[pos] != '>') ++pos;
        value = html.substr(valueStart, pos - valueStart);
      }
    }
    // An "=" with no name before it is read and dropped; a name with no value is kept with "".
    if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
  }
}

std::string rebuild(const Tag& tag) {
  if (tag.closing) return "</" + tag.name + ">";
  std::string out = "<" + tag.name;
  bool newWindow = false;
  // Duplicated attributes are each checked and kept on their own.
  for (const auto& [name, value] : tag.attributes) {
    bool keep = false;
    if (name == "style")
      keep = safeStyle(value);
    else if (listed(kPlainAttributes, name))
      keep = true;
    else if (name == "href")
      keep = tag.name == "a" && safeAddress(value, false);
    else if (name == "src")
      keep = tag.name == "img" && safeAddress(value, true);
    else if (name == "target")
      keep = tag.name == "a" && value.starts_with('_');
    if (!keep) continue;
    newWindow = newWindow || name == "target";
    out += " " + name + "=\"" + attributeText(value) + "\"";
  }
  if (newWindow) out += " rel=\"noopener noreferrer\"";
  return out + ">";
}

}  // namespace

std::string ov_SafeHtml(std::string_view html) {
  std::string out;
  // The output is usually close to the input's size.
  out.reserve(html.size());
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      out.push_back(html[i++]);
      continue;
    }
    Tag tag;
    if (readTag(html, i, tag) && listed(kKeptTags, tag.name)) {
      out += rebuild(tag);
      i = tag.end;
    } else {
      // Shown as text; what follows is read again, so a kept tag inside it
      // is still rebuilt and nothing else passes.
      out += "&lt;";
      ++i;
    }
  }
  return out;
}

std::string ov_LowerText(std::string_view text) {
  std::u32string chars = base::toU32(text);
  for (char32_t& c : chars) {
    // Examples: U+00C1 becomes U+00E1 and U+0401 becomes U+0451. U+00D7 is a sign rather than a
    // letter, and no capital stands at U+03A2, so both are skipped.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
      c += 0x20;
    else if (c >= 0x400 && c <= 0x40F)
      c += 0x50;
    else if (c == 0x130)
      c = U'i';
    // Latin Extended-A: capital and small letters in pairs, the capital
    // first; the parity flips after U+0138 and again after U+0149.
    else if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0)
      c += 1;
    else if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
      c += 1;
  }
  return base::toUtf8(chars);
}

}  // namespace core
