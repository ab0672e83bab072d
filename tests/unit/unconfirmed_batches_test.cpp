// The batches kept for a page until it confirms them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/UnconfirmedBatches.h"

namespace {

TEST(UnconfirmedBatches, GivesWhatFollowsTheConfirmedBatchUntilConfirmed) {
  ui::UnconfirmedBatches kept(16);
  kept.note(5, "{\"seq\":5}\n");
  EXPECT_EQ(kept.confirm(4), "{\"seq\":5}\n");
  EXPECT_EQ(kept.confirm(4), "{\"seq\":5}\n") << "kept until the page confirms it";
  kept.note(6, "{}\n");
  EXPECT_EQ(kept.confirm(5), "{}\n");
  EXPECT_EQ(kept.confirm(6), "");
  EXPECT_TRUE(kept.empty());
}

// Whatever cannot be sent again without a gap is not kept: the page finds
// the gap and asks for the whole tree.
TEST(UnconfirmedBatches, KeepsNoneThatWouldLeaveAGap) {
  const std::string ten = "0123456789\n";
  const struct {
    const char* what;
    std::vector<std::pair<long long, std::string>> sent;
    long long confirmed;
  } cases[] = {
      {"the page lacks a batch before them", {{4, "{}\n"}}, 2},
      {"past the bound", {{5, ten}, {6, ten}}, 4},
      {"a batch sent outside the answers broke the run", {{6, "{}\n"}, {8, "{}\n"}}, 5},
  };
  for (const auto& c : cases) {
    ui::UnconfirmedBatches kept(16);
    for (const auto& [seq, line] : c.sent) kept.note(seq, line);
    EXPECT_EQ(kept.confirm(c.confirmed), "") << c.what;
    EXPECT_TRUE(kept.empty()) << c.what;
  }
}

}  // namespace
