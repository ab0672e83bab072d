#include "platform/base/InputMask.h"

#include <gtest/gtest.h>

#include <string>

TEST(InputMask, KeepsWhatTheMaskAcceptsAndPutsLiteralsIn) {
  struct Case {
    std::string mask, typed, expected;
  } cases[] = {
      {"99/99/9999", "31122026", "31/12/2026"},
      {"99/99/9999", "31/12/2026", "31/12/2026"},    // typed literals are the literals
      {"99/99/9999", "3a1x12", "31/12"},             // letters dropped, no trailing literal
      {"99/99/9999", "311220261234", "31/12/2026"},  // the mask is full
      {"99.999.999/9999-99", "11222333000181", "11.222.333/0001-81"},
      {"(99)99999-9999", "11987654321",
       "1198765-4321"},                     // parentheses group, as the plug-in reads them
      {"AAA-9A99", "abc1d23", "ABC-1D23"},  // A makes letters upper case
      {"AAA-9A99", "a1b", "AB"},            // a digit where a letter goes is dropped
      {"aaa", "ção", "ção"},                // accented letters are letters
      {"\\A99", "12", "A12"},               // an escaped slot is a literal
      {"99", "", ""},
      {"", "anything", "anything"},  // no mask: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(base::applyInputMask(c.mask, c.typed), c.expected) << c.mask << " / " << c.typed;
}
