// The batches kept for a page until it confirms them, and the room they
// share across the server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/KeptBatchRoom.h"
#include "platform/ui/UnconfirmedBatches.h"

namespace {

std::shared_ptr<const std::string> line(std::string text) {
  return std::make_shared<const std::string>(std::move(text));
}

TEST(UnconfirmedBatches, GivesWhatFollowsTheConfirmedBatchUntilConfirmed) {
  ui::KeptBatchRoom room;
  ui::UnconfirmedBatches kept(room, 16);
  kept.note(5, line("{\"seq\":5}\n"));
  EXPECT_EQ(kept.confirm(4), "{\"seq\":5}\n");
  EXPECT_EQ(kept.confirm(4), "{\"seq\":5}\n") << "kept until the page confirms it";
  kept.note(6, line("{}\n"));
  EXPECT_EQ(room.bytes(), 13u);
  EXPECT_EQ(kept.confirm(5), "{}\n");
  EXPECT_EQ(kept.confirm(6), "");
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(room.bytes(), 0u);
}

// Whatever cannot be sent again without a gap is not kept: the page finds
// the gap and asks for the whole tree. Nor is a batch the page asked for
// more often than a page losing an answer now and then does.
TEST(UnconfirmedBatches, KeepsNoneThatWouldLeaveAGapOrIsAskedForOnceTooOften) {
  const std::string ten = "0123456789\n";
  const struct {
    const char* what;
    std::vector<std::pair<long long, std::string>> sent;
    std::vector<long long> confirmedBefore;  // each gave the batches again
    long long confirmed;
  } cases[] = {
      {"the page lacks a batch before them", {{4, "{}\n"}}, {}, 2},
      {"past the bound", {{5, ten}, {6, ten}}, {}, 4},
      {"a batch sent outside the answers broke the run", {{6, "{}\n"}, {8, "{}\n"}}, {}, 5},
      {"sent again as often as a batch is", {{5, "{}\n"}, {6, "{}\n"}}, {4, 4}, 4},
      {"the one after a batch applied, sent again as often", {{5, "{}\n"}, {6, "{}\n"}}, {4, 5}, 5},
  };
  for (const auto& c : cases) {
    ui::KeptBatchRoom room;
    ui::UnconfirmedBatches kept(room, 16);
    for (const auto& [seq, text] : c.sent) kept.note(seq, line(text));
    for (long long seq : c.confirmedBefore) EXPECT_NE(kept.confirm(seq), "") << c.what;
    EXPECT_EQ(kept.confirm(c.confirmed), "") << c.what;
    EXPECT_TRUE(kept.empty()) << c.what;
    EXPECT_EQ(room.bytes(), 0u) << c.what;
  }
}

// A full room takes from the pages that hold most; the others keep theirs.
TEST(KeptBatchRoom, WhenFullThePagesHoldingMostLetGoFirst) {
  ui::KeptBatchRoom room(100);
  ui::UnconfirmedBatches small(room), large(room), middle(room);
  small.note(1, line(std::string(10, 's')));
  large.note(1, line(std::string(50, 'l')));
  middle.note(1, line(std::string(30, 'm')));
  EXPECT_EQ(room.bytes(), 90u);

  middle.note(2, line(std::string(15, 'm')));  // 105: over the room
  EXPECT_TRUE(large.empty());
  EXPECT_EQ(large.confirm(0), "") << "the page finds a gap";
  EXPECT_EQ(small.confirm(0), std::string(10, 's'));
  EXPECT_EQ(middle.confirm(0), std::string(30, 'm') + std::string(15, 'm'));
  EXPECT_EQ(room.bytes(), 55u);

  small.note(2, line(std::string(50, 's')));  // 105: the page that grew holds most now
  EXPECT_TRUE(small.empty());
  EXPECT_FALSE(middle.empty());
  EXPECT_EQ(room.bytes(), 45u);
}

// Batches go once they have been out (no answer holds them) from one look
// of the room to a look 15 s later, longer than the browser takes to report
// a loss; a batch still being sent, or a new one, starts the time again. The
// seconds are written out: they are what the browser's resends are timed by.
TEST(KeptBatchRoom, LetsGoOfBatchesOutFifteenSeconds) {
  using std::chrono::seconds;
  const auto start = std::chrono::steady_clock::now();
  const auto at = [start](auto later) { return start + later; };
  ui::KeptBatchRoom room;
  ui::UnconfirmedBatches kept(room);
  auto sending = line("{\"seq\":1}\n");
  kept.note(1, sending);

  room.letGoOfDelivered(at(seconds(0)));
  room.letGoOfDelivered(at(seconds(16)));
  EXPECT_FALSE(kept.empty()) << "its answer is still being sent";

  sending.reset();  // the connection sent it all
  room.letGoOfDelivered(at(seconds(20)));
  room.letGoOfDelivered(at(seconds(34)));
  EXPECT_FALSE(kept.empty()) << "out for 14 s";
  kept.note(2, line("{\"seq\":2}\n"));
  room.letGoOfDelivered(at(seconds(35)));
  room.letGoOfDelivered(at(seconds(49)));
  EXPECT_FALSE(kept.empty()) << "a new batch went out 14 s ago";
  room.letGoOfDelivered(at(seconds(50)));
  EXPECT_TRUE(kept.empty()) << "out for 15 s";
  EXPECT_EQ(room.bytes(), 0u);
  EXPECT_EQ(kept.confirm(0), "");
}

}  // namespace
