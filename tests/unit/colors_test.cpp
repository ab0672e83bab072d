/*
 * Checks how colour values turn into text and back: colorToName prints a colour name where one
 * exists, and otherwise prints "$" with the value as eight hex digits. colorFromName reads both
 * forms and takes the digits as a signed 32-bit value.
 */
#include "platform/base/Colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

TEST(ColorToName, NamesWhereOneExistsElseEightHexDigits) {
  struct Case {
    Color colour;
    std::string text;
  };
  // Values with no plain name print as hex and not as a system colour name, negatives included:
  // -16777216 + 15 prints as $FF00000F.
  const std::vector<Case> cases = {
      {0x000000, "clBlack"},    {0xFFFFFF, "clWhite"},
      {0x0000FF, "clRed"},     // blue first: $00BBGGRR
      {0xC0C0C0, "clSilver"},  // not its second name clLtGray
      {0x808080, "clGray"},    // not clDkGray
      {0x4545D6, "$004545D6"},  {0x0C0B0A, "$000C0B0A"},
      {clNone, "$1FFFFFFF"},                                    // outside the RGB range: a number
      {clDefault, "$20000000"}, {-16777216 + 15, "$FF00000F"},  // clBtnFace is a system colour
  };
  for (const Case& c : cases) EXPECT_EQ(colorToName(c.colour), c.text) << c.colour;
}

TEST(ColorToName, ReadsBackAsTheSameColour) {
  for (Color c : {Color{0}, Color{0x4545D6}, Color{0xFFFFFF}, Color{0x808000}, Color{0x010203},
                  clNone, clDefault, Color{-16777216 + 15}, Color{-16777216}, Color{-1}})
    EXPECT_EQ(colorFromName(colorToName(c)), c) << c;
}

TEST(ColorFromName, HexTextIsASigned32BitValue) {
  struct Case {
    std::string text;
    Color colour;
  };
  // "$80000000" has its top bit set, so it reads as -2147483648, while "$FF0000" has only six
  // digits and stays positive.
  const std::vector<Case> cases = {
      {"$FF00000F", -16777216 + 15}, {"$ff00000f", -16777216 + 15}, {"$80000000", -2147483648LL},
      {"$7FFFFFFF", 0x7FFFFFFF},     {"$FF0000", 0xFF0000},  // short: an ordinary colour
      {"-16777201", -16777201},
  };
  for (const Case& c : cases) EXPECT_EQ(colorFromName(c.text), c.colour) << c.text;
  for (const char* bad : {"$", "$1FFFFFFFF", "$GG", "clNoSuchColour"})
    EXPECT_EQ(colorFromName(bad), std::nullopt) << bad;
  // A hex pattern and the name of the same system colour must give the same CSS.
  EXPECT_EQ(colorToCss(*colorFromName("$FF00000F")), colorToCss(*colorFromName("clBtnFace")));
}

}  // namespace
}  // namespace base
