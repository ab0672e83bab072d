// The directive index: which pass reads a key, keys that several passes
// share, and the shape of the index itself.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "toolkit/DirectiveIndex.h"

namespace {

using Names = std::vector<std::string_view>;

// Checks the directive index from two sides. ov_DirectiveFamiliesOf maps a hint key to the names
// of the families that read it, compared in order. A key may belong to two families (width:,
// hide:, ds:) or carry its value (frm-align:bottom, focus-color:off), and unknown, wrongly cased,
// sub-key or empty keys give an empty list. The second test requires fifteen uniquely named
// families, each with a reader and a non-empty set of distinct, non-empty keys, and run-time hint
// entries with all three texts filled.
TEST(DirectiveIndex, KeysLeadToTheFamiliesThatReadThem) {
  struct Case {
    std::string_view key;
    Names families;
  } cases[] = {
      {"modal:", {"form sizing"}},
      {"frm-align:bottom", {"form sizing"}},
      {"width:", {"form sizing", "alignment"}},
      {"hide:", {"alignment", "block grid"}},
      {"cols:", {"control", "block grid"}},
      {"field-ico:", {"control", "data-state"}},
      {"ds:", {"data-state", "lookup"}},
      {"bsh5:", {"widget"}},
      {"bsh1:", {"widget"}},
      {"bsh:", {}},
      {"bshx:", {}},
      {"bsswt:", {"widget"}},
      {"focus-color:off", {"edit decoration"}},
      {"collapse:", {"collapse"}},
      {"grid-paginator", {"grid page bar"}},
      {"noborder-top", {"block grid"}},
      {"cbbx:", {"combo value list"}},
      {"ifvisible:", {"validation"}},
      {"title:translate(", {"translation"}},
      {"saveto:", {"lookup"}},
      {"fieldmasks:", {"grid column directive list"}},
      {"Modal:", {}},  // keys are case-sensitive
      {"t:", {}},      // a sub-key, not a directive of its own
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolkit::ov_DirectiveFamiliesOf(c.key), c.families) << c.key;
}

TEST(DirectiveIndex, EveryFamilyIsNamedReadAndHasDistinctKeys) {
  std::set<std::string_view> names;
  for (const toolkit::DirectiveFamily& family : toolkit::ov_DirectiveFamilies()) {
    SCOPED_TRACE(std::string(family.name));
    EXPECT_TRUE(names.insert(family.name).second);
    EXPECT_FALSE(family.readBy.empty());
    EXPECT_FALSE(family.keys.empty());
    std::set<std::string_view> keys(family.keys.begin(), family.keys.end());
    EXPECT_EQ(keys.size(), family.keys.size());
    for (std::string_view key : family.keys) EXPECT_FALSE(key.empty());
  }
  // The exact count makes the test fail whenever a family is added or removed, so it must change
  // together with the index.
  EXPECT_EQ(names.size(), 15u);
  for (const toolkit::RunTimeHintEntry& entry : toolkit::ov_RunTimeHintEntries()) {
    EXPECT_FALSE(entry.entry.empty());
    EXPECT_FALSE(entry.writtenBy.empty());
    EXPECT_FALSE(entry.meaning.empty());
  }
}

}  // namespace
