// Value kinds of the form validation. The patterns are compiled once with
// PCRE2 and matched with a match limit, so a long hostile text costs a
// bounded amount of work instead of a deep recursion.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "toolkit/ValidationTypes.h"

#include <pcre2.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"

namespace toolkit {
namespace {

// Holds one compiled pattern and its match context; each accessor below builds its instance once,
// on first use.
class Pattern {
 public:
  explicit Pattern(const char* expression) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // If compilation fails, code_ stays null and search answers false for every text.
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression), PCRE2_ZERO_TERMINATED,
                              PCRE2_UTF, &error, &offset, nullptr));
    context_.reset(pcre2_match_context_create(nullptr));
    // The match limit caps the backtracking steps of one call, and the depth limit caps how deep
    // it nests.
    pcre2_set_match_limit(context_.get(), 100000);
    pcre2_set_depth_limit(context_.get(), 1000);
  }
  // A match anywhere in the text; a text that is no valid UTF-8 or that
  // exceeds the limits does not match.
  bool search(std::string_view text) const {
    if (!code_) return false;
    // Match data is created for each call, so searches on the shared static patterns keep no state
    // between them.
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr), &pcre2_match_data_free);
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               0, 0, data.get(), context_.get());
    return rc >= 0;
  }

 private:
  struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
  };
  struct ContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
  };
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_context, ContextFree> context_;
};

const Pattern& emailPattern() {
  // Anchored: a local part of dot-separated runs without blanks, brackets, quotes, "@" and similar
  // punctuation, or else a quoted string, then "@" and either a bracketed dotted quad or labels
  // each ending in a dot followed by two or more letters.
  static const Pattern p(
      R"(\b^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$\b)");
  return p;
}
const Pattern& ipPattern() {
  static const Pattern p(
      R"(\b(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\b)");
  return p;
}
const Pattern& passwordPattern() {
  // The lookaheads demand eight or more characters, a digit or non-word character, an uppercase
  // and a lowercase ASCII letter, and a first character that is not a dot or line break.
  static const Pattern p(
      R"(\b(?=^.{8,}$)((?=.*\d)|(?=.*\W+))(?![.\n])(?=.*[A-Z])(?=.*[a-z]).*$\b)");
  return p;
}

// Days from 30/12/1899 to a civil date (proleptic Gregorian).
double dayNumber(int y, int m, int d) {
  using namespace std::chrono;
  const sys_days date = year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
  const sys_days zero = year{1899} / December / day{30};
  return static_cast<double>((date - zero).count());
}

// A date in a short date format such as "dd/MM/yyyy" or "M/d/yyyy": the
// order of day, month and year comes from the format, each part is one or
// more digits, a two-digit year counts from 2000 below 50 and 1900 above.
std::optional<double> parseDate(std::string_view text, std::string_view format, char separator) {
  // The first 'd', 'm' and 'y' of the format set the order, with 'M' folded to 'm': "dd/MM/yyyy"
  // gives "dmy", and "M/d/yyyy" gives "mdy".
  std::string order;
  for (char c : format) {
    const char lower = static_cast<char>(c == 'M' ? 'm' : c);
    if ((lower == 'd' || lower == 'm' || lower == 'y') && order.find(lower) == std::string::npos)
      order += lower;
  }
  if (order.size() != 3) return std::nullopt;
  std::vector<int> parts;
  std::string_view rest = base::trimView(text);
  while (true) {
    const auto at = rest.find(separator);
    const std::string_view part = rest.substr(0, at);
    // At most four digits keeps std::stoi within int range. An empty part, as in "5//24" or after
    // a trailing separator, fails.
    if (part.empty() || part.size() > 4) return std::nullopt;
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    parts.push_back(std::stoi(std::string(part)));
    if (at == std::string_view::npos) break;
    rest = rest.substr(at + 1);
  }
  if (parts.size() != 3) return std::nullopt;
  int d = 0, m = 0, y = 0;
  // With "dmy", the text "5/3/24" sets d 5, m 3 and y 24, which the next line makes 2024; 49 would
  // become 2049 and 50 would become 1950.
  for (size_t i = 0; i < 3; ++i) (order[i] == 'd' ? d : order[i] == 'm' ? m : y) = parts[i];
  if (y < 100) y += y < 50 ? 2000 : 1900;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (m < 1 || m > 12 || d < 1 || !ymd.ok()) return std::nullopt;
  return dayNumber(y, m, d);
}

}  // namespace

std::optional<double> ov_DateOfText(std::string_view text) {
  core::Tmm* m = core::mm();
  // Without a main module the language is pt_BR, so the default branch reads "dd/MM/yyyy" with
  // "/".
  const core::TOVLanguagesType lang = m ? m->varLT_Lang : core::ltpt_BR;
  switch (lang) {
    case core::ltUNDEF:
    case core::ltpt_PT:
      return std::nullopt;
    case core::lten_US:
      return parseDate(text, "M/d/yyyy", '/');
    case core::lten_GB:
      return parseDate(text, "dd/MM/yyyy", '/');
    default: {
      const std::string format = m ? m->FormatSettings.ShortDateFormat : "dd/MM/yyyy";
      const std::string sep = m ? m->FormatSettings.DateSeparator : "/";
      // Only the first character of the session's separator is used; an empty separator counts as
      // "/".
      return parseDate(text, format, sep.empty() ? '/' : sep[0]);
    }
  }
}

bool IsValidCpfCnpj(bool pCpf, std::string_view Numero) {
  const std::string digits = core::ReturnNumbers(Numero);
  if (digits.size() < 2) return false;
  const std::string body = digits.substr(0, digits.size() - 2);
  auto checkDigit = [](long long sum) {
    // A sum of 162 leaves 8 and gives 3. Remainders 0 and 1 give 11 and 10, and both are turned
    // into 0.
    const long long d = 11 - sum % 11;
    return static_cast<int>(d > 9 ? 0 : d);
  };
  auto weighted = [&](int firstWeight) {
    long long sum = 0;
    int weight = firstWeight;
    // Weights rise from the rightmost body digit; a CPF's keep rising, while a CNPJ's wrap from 9
    // back to 2.
    for (auto it = body.rbegin(); it != body.rend(); ++it) {
      sum += (*it - '0') * weight;
      ++weight;
      if (!pCpf && weight > 9) weight = 2;
    }
    return sum;
  };
  const int first = checkDigit(weighted(2));
  // The second pass weighs the body one step higher and the first check digit by 2, as if that
  // digit were appended to the body.
  const int second = checkDigit(first * 2 + weighted(3));
  return first == digits[digits.size() - 2] - '0' && second == digits.back() - '0';
}

bool ov_TypeIsValid(TOVValidateTypes pType, std::string_view pContent) {
  switch (pType) {
    case vtNotBlank:
      return !pContent.empty();
    case vtNumbers:
      return core::ReturnLetters(pContent).empty();
    case vtLetters:
      return core::ReturnNumbers(pContent).empty();
    case vtEmail:
      return emailPattern().search(pContent);
    case vtIP:
      return ipPattern().search(pContent);
    case vtDATE:
      return ov_DateOfText(pContent).has_value();
    case vtPASS:
      return passwordPattern().search(pContent);
    case vtCNPJ:
      return IsValidCpfCnpj(false, pContent);
    case vtCPF:
      return IsValidCpfCnpj(true, pContent);
    case vtTIME:
    case vtCEP:
      // These kinds have no test here and always fail.
      return false;
  }
  return false;
}

}  // namespace toolkit
