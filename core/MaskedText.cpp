/*
 * Turns stored values into the text their mask kind shows. The digits of a value are pulled out,
 * and only when their count equals the pattern's digit places are they run through the platform's
 * input mask; any other value comes back trimmed as stored. ov_MaskPattern is the single table of
 * patterns, and a pattern's digit count decides which pattern a document or phone number takes.
 * Phone numbers are split into area code and local number before the local part is masked.
 */
#include "core/MaskedText.h"

#include <algorithm>

#include "platform/base/InputMask.h"
#include "platform/base/Text.h"

namespace core {
namespace {

// Keeps only ASCII digits, in order: "(11) 9876-5432" gives "1198765432".
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// The digit places of a pattern.
std::size_t slotsOf(std::string_view pattern) {
  return static_cast<std::size_t>(std::count(pattern.begin(), pattern.end(), '9'));
}

// A local number: nine digits through the phone pattern, eight (a
// landline) through the same pattern less its first digit place.
std::string localNumberText(const std::string& digits) {
  std::string pattern(ov_MaskPattern(mtPHONE));
  // With 8 digits, "99999-9999" loses its first digit place and becomes "9999-9999", so "12345678"
  // shows as "1234-5678". Any length other than 8 or 9 comes back as bare digits at the next line.
  if (digits.size() + 1 == slotsOf(pattern)) pattern.erase(pattern.find('9'), 1);
  if (digits.size() != slotsOf(pattern)) return digits;
  return base::applyInputMask(pattern, digits);
}

}  // namespace

std::string_view ov_MaskPattern(TOVMaskType type) {
  switch (type) {
    case mtCNPJ:
      return "99.999.999/9999-99";
    case mtCPF:
      return "999.999.999-99";
    case mtCEP:
      return "99.999-999";
    case mtPHONE:
      return "99999-9999";
    case mtPHONEDDD:
      return "(99)99999-9999";
    default:
      return {};
  }
}

std::string ov_MaskedText(TOVMaskType type, std::string_view stored) {
  const std::string_view pattern = ov_MaskPattern(type);
  const std::string digits = digitsOf(stored);
  // Kinds with no pattern (unmask, date, car plate) and values of the wrong digit count return the
  // trimmed input.
  if (pattern.empty() || digits.size() != slotsOf(pattern)) return base::trim(stored);
  return base::applyInputMask(pattern, digits);
}

std::string ov_DocumentText(std::string_view cpfOrCnpj) {
  const std::size_t digits = digitsOf(cpfOrCnpj).size();
  // Only an 11-digit value takes the CPF pattern. Everything else goes to the CNPJ pattern, which
  // returns it as stored unless it has 14 digits.
  if (digits == slotsOf(ov_MaskPattern(mtCPF))) return ov_MaskedText(mtCPF, cpfOrCnpj);
  return ov_MaskedText(mtCNPJ, cpfOrCnpj);
}

std::string ov_PhoneText(std::string_view areaCode, std::string_view phone) {
  const std::string number = digitsOf(phone);
  std::string area = digitsOf(areaCode);
  std::string local = number;
  // "11987654321" gives area "11" and local "987654321", shown as "(11)98765-4321". In this case
  // the areaCode argument is replaced.
  if (number.size() == 10 || number.size() == 11) {
    area = number.substr(0, 2);
    local = number.substr(2);
  } else if (number.size() != 8 && number.size() != 9) {
    const std::string stored = base::trim(phone);
    if (stored.empty()) return {};
    return area.empty() ? stored : area + " " + stored;
  }
  const std::string localText = localNumberText(local);
  return area.empty() ? localText : "(" + area + ")" + localText;
}

}  // namespace core
