#include "platform/base/EditMask.h"

#include <gtest/gtest.h>

#include <string>

TEST(EditMask, ShowsStoredValuesThroughTheMask) {
  struct Case {
    std::string mask, value, expected;
  } cases[] = {
      // Values stored without literals (";0"): the literals are put in.
      {"\\(00\\)00000\\-0000;0;_", "11920000001", "(11)92000-0001"},
      {"0000\\-0000;0;_", "20000001", "2000-0001"},
      {"99\\.999\\.999\\/9999\\-99;0; ", "99000501000135", "99.000.501/0001-35"},
      {"999\\.999\\.999\\-99;0; ", "1234567890", "123.456.789-0 "},  // short: blanks
      {"0000\\-0000;0;_", "123", "123_-____"},                       // default blank "_"
      {"0000\\-0000;0;_", "1234567890", "1234-5678"},                // long: cut
      // Values stored with their literals (";1", the default).
      {"!99/99/9999;1; ", "31/12/2026", "31/12/2026"},
      {"99/99/9999", "31122026", "31/12/2026"},
      // Case switches, an escaped ";" and a right-aligned short value.
      {">LL<ll;0;_", "abCD", "ABcd"},
      {"0\\;0;0;_", "12", "1;2"},
      {"!9999;0; ", "12", "  12"},
      {"", "as stored", "as stored"},
      // Nothing stored shows nothing, not the mask's literals and blanks.
      {"00\\.000\\-000;0;", "", ""},
      {"99\\.999\\-999;0; ", "   ", ""},
      {"!9999;0; ", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base::FormatMaskText(c.mask, c.value), c.expected) << c.mask << " / " << c.value;
}
