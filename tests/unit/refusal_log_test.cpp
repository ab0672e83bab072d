// Refusals a client can repeat at will reach the log once per interval for
// each kind and client or page, with their count; the first of each whole.
#include "platform/base/RefusalLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/CapturedLog.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The log's lines, in a file of the test's own.
class RefusalLogTest : public ::testing::Test {
 protected:
  // What the lines say after their time and origin.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(log_.text());
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find("] ") + 2));
    return out;
  }
  testlog::CapturedLog log_{fs::temp_directory_path() /
                            ("ov-refusals-" + std::to_string(::getpid()) + ".log")};
};

TEST_F(RefusalLogTest, EachKindForEachPageOncePerIntervalWithItsCount) {
  base::RefusalLog log(seconds(60));
  const auto start = base::RefusalLog::Clock::now();
  auto at = [&](auto since) { return start + since; };
  // 800 a second for 30 s from one page, a few from another page, one of
  // another kind.
  log.refused("post out of order", "page 1", "p1 first", at(seconds(0)));
  for (int i = 1; i <= 24'000; ++i) {
    const auto when = at(milliseconds(i * 30'000 / 24'000));
    log.refused("post out of order", "page 1", "p1 again", when);
    if (i % 2'400 == 0) log.refused("post out of order", "page 2", "p2", when);
  }
  log.refused("event refused", "page 1", "p1 event", at(seconds(31)));
  EXPECT_EQ(lines(), (std::vector<std::string>{"p1 first", "p2", "p1 event"}));

  // Past the interval: counts kept for quiet pages go out on a line of their
  // own, and the next refusal after the interval carries the count.
  log.refused("post out of order", "page 1", "p1 later", at(seconds(61)));
  log.refused("post out of order", "page 2", "p2 later", at(seconds(65)));
  log.refused("event refused", "page 1", "p1 event later", at(seconds(95)));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "p1 first",
                         "p2",
                         "p1 event",
                         ">>> post out of order for page 1: 24000 more in the 60 s after its "
                         "last line",
                         "p1 later",
                         "p2 later (and 9 more like it in the last 62 s)",
                         "p1 event later",
                     }));
}

// What is kept is bounded: past it, new pages' refusals are counted
// together, and the first of them is logged whole.
TEST_F(RefusalLogTest, PastWhatIsKeptNewPagesAreCountedTogether) {
  base::RefusalLog log(seconds(60), 2);
  const auto now = base::RefusalLog::Clock::now();
  for (const char* page : {"a", "b", "c", "d", "a", "c"})
    log.refused("event refused", page, std::string("from ") + page, now);
  EXPECT_EQ(lines(), (std::vector<std::string>{"from a", "from b", "from c"}));
  log.refused("event refused", "e", "from e", now + seconds(60));
  EXPECT_EQ(lines().back(), "from e");
  EXPECT_NE(std::find(lines().begin(), lines().end(),
                      ">>> event refused for others: 2 more in the 60 s after its last line"),
            lines().end());
}

}  // namespace
