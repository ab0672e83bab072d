// Conditions joined onto a screen's fixed filter or a statement's WHERE. A
// condition that is not one parenthesized group is put in one, so that an OR
// inside it cannot reach past the AND that joins it: "a OR b" joined to the
// company's scope would otherwise read "scope AND a OR b", and b alone would
// pick rows of any company.
#pragma once

#include <string>
#include <string_view>

namespace records {

// Whether the whole text is one parenthesized group: it opens with "(" and
// the ")" that closes that one is its last character (blanks aside). Quoted
// text ('...', "...", `...`) is skipped.
bool ov_IsOneGroup(std::string_view condition);

// The condition as one group: unchanged when it is one already, else in
// parentheses; "" for a blank one.
std::string ov_GroupedCondition(std::string_view condition);

// " WHERE <where> AND <condition>", each side one group; `where` may begin
// with the WHERE keyword or not. Either side may be blank; "" when both are.
std::string ov_WhereAnd(std::string_view where, std::string_view condition);

}  // namespace records
