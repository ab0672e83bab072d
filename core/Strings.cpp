/*
 * Implements the shared text routines over UTF-8. Any routine that counts, cuts, pads, reverses or
 * changes case converts to UTF-32 first and back at the end, so each width and position is a code
 * point. Case changes go through the file-local toUpper and toLower, which cover ASCII, Latin-1
 * and Latin Extended-A using extendedAPair's parity rule. Searches such as Occurs, strToken and
 * replaceAll stay on bytes.
 */
#include "core/Strings.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <system_error>

#include "core/LatinCase.h"
#include "platform/base/Utf8.h"

namespace core {

// Latin Extended-A pairs capitals with small letters, so parity decides the case. In the first
// ranges even code points are capitals (U+0100 upper, U+0101 lower). In U+0139–U+0148 and
// U+0179–U+017E the pairs start on odd ones (U+0139 upper, U+013A lower). Code points such as
// U+0130, U+0131, U+0138 and U+0149 give kNone and are handled separately, if at all.
Pair extendedAPair(char32_t c) {
  const bool even = c % 2 == 0;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return even ? Pair::kUpper : Pair::kLower;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return even ? Pair::kLower : Pair::kUpper;
  }
  return Pair::kNone;
}

namespace {

// A small letter of a pair maps to the code point just before it (U+0101 to U+0100). Latin-1 small
// letters sit 0x20 above their capitals.
char32_t toUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // ß and ÷ have no capital here
  if (c == 0xFF) return 0x178;                               // ÿ -> Ÿ
  if (c == 0x131) return U'I';                               // dotless ı
  if (c == 0x17F) return U'S';                               // long ſ
  if (extendedAPair(c) == Pair::kLower) return c - 1;
  return c;
}

// Mirrors toUpper: a capital of a pair maps to the code point just after it, and U+0130 lowers to
// plain i.
char32_t toLower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // × is not a letter
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return U'i';  // dotted İ
  if (extendedAPair(c) == Pair::kUpper) return c + 1;
  return c;
}

[[noreturn]] void throwNotAFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

std::string ov_CamelCase(std::string_view s) {
  std::u32string text = base::toU32(s);
  char32_t before = U' ';  // the first character starts a word
  for (char32_t& c : text) {
    const char32_t original = c;
    // The test uses the previous character as it was before conversion, and only code 32 counts.
    // "ANA maria" gives "Ana Maria", while a tab does not start a word.
    c = before == U' ' ? toUpper(c) : toLower(c);
    before = original;
  }
  return base::toUtf8(text);
}

std::string GetRandomPassword(int Size, int Tipo) {
  constexpr std::string_view kDigits = "1234567890";
  constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz";
  std::string set;
  switch (Tipo) {
    case 1:
      set.append(kDigits).append(kUpper).append(kLower);
      break;
    case 2:
      set.append(kDigits).append(kUpper);
      break;
    case 3:
      set.append(kDigits).append(kLower);
      break;
    case 4:
      set.append(kUpper).append(kLower);
      break;
    case 5:
      set = kDigits;
      break;
    case 6:
      set = kUpper;
      break;
    case 7:
      set = kLower;
      break;
    default:
      return {};
  }
  // Checked after the set is chosen, so an unknown Tipo and a Size of zero or less both give an
  // empty text.
  if (Size <= 0) return {};
  // Passwords go to users, so every character comes straight from the OS
  // entropy source rather than from a seeded engine.
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, set.size() - 1);
  std::string password(static_cast<std::size_t>(Size), '\0');
  for (char& c : password) c = set[pick(device)];
  return password;
}

// The separator is worked out from the text itself and the number is read
// with std::from_chars, so the result never depends on the server's locale.
double StrToFloat_Universal(std::string_view pText) {
  // Bytes up to the space, control characters included, count as blank; UTF-8 bytes above 0x7F
  // never do.
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::string_view trimmed = pText;
  while (!trimmed.empty() && isBlank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && isBlank(trimmed.back())) trimmed.remove_suffix(1);
  if (trimmed.empty()) return 0.0;

  std::string text(trimmed);
  if (const auto last = text.find_last_of(".,"); last != std::string::npos) {
    // The last separator is the decimal one; the other kind groups thousands.
    const char thousands = text[last] == '.' ? ',' : '.';
    std::erase(text, thousands);
    // from_chars reads only '.' as the decimal point.
    std::replace(text.begin(), text.end(), ',', '.');
  }

  // from_chars takes no "+" and does take "inf" and "nan", which are not
  // numbers anyone types here: check the start by hand.
  std::size_t start = text.front() == '+' ? 1 : 0;
  std::size_t mantissa = start;
  // A sign after a leading '+' is a second sign, so "+-5" throws. Next must come a digit or '.',
  // which rejects "inf", "nan", "-" and a lone "+".
  if (mantissa < text.size() && (text[mantissa] == '-' || text[mantissa] == '+')) {
    if (start == 1) throwNotAFloat(pText);  // two signs
    ++mantissa;
  }
  if (mantissa >= text.size() ||
      !((text[mantissa] >= '0' && text[mantissa] <= '9') || text[mantissa] == '.')) {
    throwNotAFloat(pText);
  }

  double value = 0.0;
  const char* end = text.data() + text.size();
  // Parsing skips a leading '+' but keeps a '-'. The whole rest must be read, so "12abc" throws,
  // and an out-of-range value also throws through ec.
  const auto [ptr, ec] = std::from_chars(text.data() + start, end, value);
  if (ec != std::errc{} || ptr != end) throwNotAFloat(pText);
  return value;
}

// The separator is encoded to UTF-8 and searched as bytes. With S = "a,b" the result is "a" and S
// becomes "b".
std::string strToken(std::string& S, char32_t Seperator) {
  const std::string separator = base::toUtf8(Seperator);
  const auto at = S.find(separator);
  if (at == std::string::npos) {
    std::string token = std::move(S);
    // A moved-from string has an unspecified value; clear makes the empty S certain.
    S.clear();
    return token;
  }
  std::string token = S.substr(0, at);
  S.erase(0, at + separator.size());
  return token;
}

int strTokenCount(std::string_view S, char32_t Seperator) {
  // Same count as cutting with strToken until empty, without the copies:
  // one token per separator, plus the tail unless the text ends on one.
  if (S.empty()) return 0;
  const std::string separator = base::toUtf8(Seperator);
  // ",," has two separators and ends on one, giving 2, as many as the two empty tokens strToken
  // cuts.
  return Occurs(separator, S) + (S.ends_with(separator) ? 0 : 1);
}

std::string RemoveAccents(std::string_view Str) {
  static const std::u32string kAccented = U"àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ";
  static const std::u32string kPlain = U"aaeouaoaeioucuAAEOUAOAEIOUCU";
  std::u32string text = base::toU32(Str);
  for (char32_t& c : text) {
    // Both tables match by position: each accented letter becomes the plain letter at the same
    // index, so the two must keep the same order and length.
    if (const auto at = kAccented.find(c); at != std::u32string::npos) c = kPlain[at];
  }
  return base::toUtf8(text);
}

std::string Copies(char32_t Ch, std::uint8_t N) {
  return base::toUtf8(std::u32string(N, Ch));
}

std::string PadLeft(std::string_view S, std::uint8_t N, char32_t P) {
  std::u32string text = base::toU32(S);
  if (text.size() >= N) {
    text.resize(N);
  } else {
    text.append(N - text.size(), P);
  }
  return base::toUtf8(text);
}

std::string PadRight(std::string_view S, std::uint8_t N, char32_t P) {
  std::u32string text = base::toU32(S);
  if (text.size() >= N) {
    text.erase(0, text.size() - N);
  } else {
    text.insert(0, N - text.size(), P);
  }
  return base::toUtf8(text);
}

std::string Middle(std::string_view S, std::int16_t N, char32_t P) {
  if (N < 1) return {};
  const std::u32string text = base::toU32(S);
  const auto width = static_cast<std::size_t>(N);
  const std::size_t spare = text.size() < width ? width - text.size() : text.size() - width;
  // "ab" in 5: spare 3 and half 1 give one fill on the left and two on the right. "abcdefg" in 3:
  // spare 4 and half 2 keep "cde".
  const std::size_t half = spare / 2;
  if (text.size() < width) {
    return base::toUtf8(std::u32string(half, P) + text + std::u32string(spare - half, P));
  }
  return base::toUtf8(std::u32string_view(text).substr(half, width));
}

std::string ReverseStr(std::string_view S) {
  std::u32string text = base::toU32(S);
  std::reverse(text.begin(), text.end());
  return base::toUtf8(text);
}

int LastPos(std::string_view T, std::string_view S) {
  if (T.empty()) return 0;  // an empty text is never found
  std::u32string target = base::toU32(T);
  std::u32string text = base::toU32(S);
  std::reverse(target.begin(), target.end());
  std::reverse(text.begin(), text.end());
  // Reversal makes find return the rightmost match. The result is the 0-based index of the match's
  // last character: ',' in "a,b,c" is found at 1 in the reversed text, giving 5 - 2 = 3.
  const auto at = text.find(target);
  if (at == std::u32string::npos) return 0;
  return static_cast<int>(text.size()) - static_cast<int>(at + 1);
}

int Occurs(std::string_view T, std::string_view S) {
  // Byte search is enough: a UTF-8 match always starts on a character.
  if (T.empty()) return 0;
  int count = 0;
  // The next search starts after the whole match, so "aa" occurs twice in "aaaa", not three times.
  for (auto at = S.find(T); at != std::string_view::npos; at = S.find(T, at + T.size())) ++count;
  return count;
}

std::string Replicate(std::string_view StrX, int IntX) {
  if (IntX < 1 || StrX.empty()) return {};
  const auto length = static_cast<long long>(base::utf8Length(StrX));
  std::string result;
  // Whole copies are added while the character count is below IntX, so "ab" with 3 gives "abab",
  // longer than IntX.
  for (long long count = 0; count < IntX; count += length) result.append(StrX);
  return result;
}

std::string RightStr(std::string_view StrX, std::int8_t IntX) {
  if (IntX <= 0) return {};
  const std::u32string text = base::toU32(StrX);
  const auto count = static_cast<std::size_t>(IntX);
  if (count >= text.size()) return std::string(StrX);
  return base::toUtf8(std::u32string_view(text).substr(text.size() - count));
}

std::string StrZero(double Num, int Tam) {
  char buffer[64];
  // Writes the shortest text that reads back as Num: 2.5 gives "2.5", with no fixed count of
  // decimals.
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, Num, std::chars_format::general);
  const std::string text(buffer, written.ptr);
  const auto dot = text.find('.');
  std::string integer = dot == std::string::npos ? text : text.substr(0, dot);
  // Keeps the dot and up to two digits by cutting, not rounding: 3.14159 with Tam 3 gives
  // "003.14".
  const std::string decimals = dot == std::string::npos ? std::string() : text.substr(dot, 3);
  if (std::cmp_less(integer.size(), Tam)) {
    integer.insert(0, static_cast<std::size_t>(Tam) - integer.size(), '0');
  }
  return integer + decimals;
}

std::string Zeros(std::string_view S, std::uint8_t N) {
  const std::size_t length = base::utf8Length(S);
  if (length >= N) return std::string(S);
  return std::string(N - length, '0').append(S);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  // Each search starts after the previous match, so replaced text is never searched again.
  for (size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size())
    out.append(text, start, at - start).append(to);
  out.append(text, start);
  return out;
}

std::string fillPlaceholders(std::string text, std::initializer_list<std::string> values) {
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    // The next search starts past the inserted value, so a "%s" inside a value stays unfilled.
    from = at + value.size();
  }
  return text;
}

}  // namespace core
