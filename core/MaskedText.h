// Stored values written as the screens' edits show them. An edit's mask
// kind names one input-mask pattern; the browser shapes typed text with it,
// and whatever prints a stored value outside an edit (a report, say) puts
// it through the same pattern so both read alike.
#pragma once

#include <string>
#include <string_view>

#include "core/MaskTypes.h"

namespace core {

// The input-mask pattern of a mask kind ("99.999-999" for mtCEP); empty
// for the kinds that have none of their own (unmask, date, car plate).
std::string_view ov_MaskPattern(TOVMaskType type);

// A stored value through its kind's pattern: "00000000" as mtCEP gives
// "00.000-000". A value whose digits do not fill the pattern exactly is
// no value of that kind and comes back as stored (trimmed), so nothing is
// cut or padded.
std::string ov_MaskedText(TOVMaskType type, std::string_view stored);

// A CPF (11 digits) or CNPJ (14 digits) through its pattern; anything else
// as stored.
std::string ov_DocumentText(std::string_view cpfOrCnpj);

// A phone number with its area code: a number of 10 or 11 digits already
// carries it (the area code given beside it is then not repeated), one of
// 8 or 9 digits gets the area code put before it. Anything else prints as
// stored, after its area code.
std::string ov_PhoneText(std::string_view areaCode, std::string_view phone);

}  // namespace core
