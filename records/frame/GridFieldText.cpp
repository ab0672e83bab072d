// Masked texts of grid values and the get-text hook ov_GridFieldGetText.
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/EditMask.h"
#include "platform/base/Text.h"
#include "platform/ui/DBControls.h"
#include "records/frame/GridServices.h"

namespace {

// True when part occurs anywhere in text. Both name tests on upper-cased column names and the "("
// and "." tests on values rely on it.
bool has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

namespace records {

// A value already holding "(" counts as formatted and comes back unchanged. Otherwise its digit
// count picks the mask: 10 digits gives masks[10 - 8], the third mask. Counts outside 8 to 11 also
// return the value as given.
std::string phoneText(std::string_view value, const PhoneMasks& masks) {
  if (has(value, "(")) return std::string(value);
  const std::string digits = core::ReturnNumbers(value);
  if (digits.size() < 8 || digits.size() > 11) return std::string(value);
  return base::FormatMaskText(masks[digits.size() - 8], digits);
}

std::string taxNumberText(std::string_view value, std::string_view cpfMask,
                          std::string_view cnpjMask) {
  // A "." means the value already carries separators, so it is returned as is rather than masked
  // twice.
  if (has(value, ".")) return std::string(value);
  const std::string digits = core::ReturnNumbers(value);
  if (digits.size() == 11) return base::FormatMaskText(cpfMask, digits);
  if (digits.size() == 14) return base::FormatMaskText(cnpjMask, digits);
  return std::string(value);
}

}  // namespace records

namespace core {

// A null field leaves Text untouched. The branches test the upper-cased field name in order, so a
// name holding both "CEP" and "CPF" takes only the CEP mask.
void tdm_ov::ov_GridFieldGetText(const data::Field& Sender, std::string& Text, bool) {
  if (Sender.IsNull()) return;
  Text = Sender.AsString();
  const std::string name = base::asciiUpper(Sender.Name());
  const size_t length = Text.size();
  if (has(name, "CEP")) {
    // Eight digits: a seven-digit mask would drop the last one.
    Text = base::FormatMaskText("00\\.000\\-000;0;", Text);
  } else if (has(name, "CPF") || has(name, "CNPJ")) {
    // The length is that of the stored text, not of its digits, so a value already holding
    // separators matches neither 11 nor 14 and stays as stored.
    if (length == 11) Text = base::FormatMaskText("000\\.000\\.000\\-00;0;", Text);
    if (length == 14) Text = base::FormatMaskText("00\\.000\\.000\\/0000\\-00;0;", Text);
  } else if (has(name, "FONE")) {
    static constexpr records::PhoneMasks masks = {"0000\\-0009;0;", "00000\\-0009;0;",
                                                  "(00)0000\\-0009;0;", "(00)00000\\-0009;0;"};
    // The same index rule as phoneText, but counted on the raw text: ten characters pick masks[2].
    if (length >= 8 && length <= 11) Text = base::FormatMaskText(masks[length - 8], Text);
  } else if (has(name, "SITE") || has(name, "EMAIL")) {
    Text = base::asciiLower(Text);
  } else if (DataTypeIsFloat(Sender.DataType()) && Sender.Scale() > 0) {
    // Only float columns with a positive scale get the session's float mask; every other column
    // shows AsString unchanged.
    Text = ui::formatNumber(Sender.Value(), mainModule().varC_Mask_float);
  }
}

}  // namespace core
