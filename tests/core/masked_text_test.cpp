// Stored values printed through the screens' input-mask patterns: whole
// values take the pattern, anything else stays as stored.
#include <gtest/gtest.h>

#include "core/MaskedText.h"

namespace core {
namespace {

TEST(MaskedText, WholeValuesTakeTheirPatternOthersStayAsStored) {
  const struct {
    TOVMaskType type;
    const char* stored;
    const char* printed;
  } cases[] = {
      {mtCNPJ, "99000000000159", "99.000.000/0001-59"},
      {mtCNPJ, "99.000.000/0001-59", "99.000.000/0001-59"},
      {mtCPF, "90000010219", "900.000.102-19"},
      {mtCEP, "00000000", "00.000-000"},
      {mtCEP, " 01310-100 ", "01.310-100"},
      {mtCEP, "0131", "0131"},                         // too short: nothing padded
      {mtCNPJ, "990000000001590", "990000000001590"},  // too long: nothing cut
      {mtCEP, "", ""},
      {mtDATE, "14122026", "14122026"},  // no pattern of its own
  };
  for (const auto& c : cases) EXPECT_EQ(ov_MaskedText(c.type, c.stored), c.printed) << c.stored;
}

TEST(MaskedText, DocumentsArePrintedAsCpfOrCnpjByTheirDigits) {
  EXPECT_EQ(ov_DocumentText("99000101000120"), "99.000.101/0001-20");
  EXPECT_EQ(ov_DocumentText("90000010219"), "900.000.102-19");
  EXPECT_EQ(ov_DocumentText("ISENTO"), "ISENTO");
}

TEST(MaskedText, APhoneShowsItsAreaCodeOnce) {
  const struct {
    const char* area;
    const char* phone;
    const char* printed;
  } cases[] = {
      {"11", "11900000201", "(11)90000-0201"},  // the number carries its area code
      {"21", "11900000201", "(11)90000-0201"},  // the number's own area code wins
      {"11", "1130000201", "(11)3000-0201"},    // a landline with its area code
      {"11", "900000201", "(11)90000-0201"},
      {"11", "30000201", "(11)3000-0201"},
      {"", "900000201", "90000-0201"},
      {"", "11900000000", "(11)90000-0000"},
      {"11", "", ""},
      {"11", "0800 123", "11 0800 123"},  // no number of a known length: as stored
  };
  for (const auto& c : cases)
    EXPECT_EQ(ov_PhoneText(c.area, c.phone), c.printed) << c.area << " " << c.phone;
}

}  // namespace
}  // namespace core
