// What the grid services share among their files: masked texts of phones
// and tax numbers, and the columns a grid hides unless its list names them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace core {
class tdm_ov;
}

namespace records {

// An audit column (ARRAY_DO_NOT_SHOW_DBGRID) or, unless the hint holds
// "|showpk", a key column of the session's key cache; caption is the
// column's title, compared in lower case.
bool auditOrKeyColumn(core::tdm_ov& dm, std::string_view caption, std::string_view hint);

// Masks for 8, 9, 10 and 11 digits, in that order.
using PhoneMasks = std::array<std::string_view, 4>;

// The value through the mask of its digit count; the value unchanged when it
// already holds "(" or no mask fits its count.
std::string phoneText(std::string_view value, const PhoneMasks& masks);

// The value through cpfMask (11 digits) or cnpjMask (14 digits); unchanged
// when it already holds "." or has another count.
std::string taxNumberText(std::string_view value, std::string_view cpfMask,
                          std::string_view cnpjMask);

}  // namespace records
