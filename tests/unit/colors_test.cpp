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
                  clNone, clDefault})
    EXPECT_EQ(colorFromName(colorToName(c)), c) << c;
}

}  // namespace
}  // namespace base
