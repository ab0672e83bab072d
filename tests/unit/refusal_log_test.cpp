// Refusals a client can repeat at will reach the log once per interval for
// each kind and client or page, the first of each whole; their count goes out
// when the interval ends or the log is flushed.
#include "platform/base/RefusalLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Text.h"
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
  // Whether the log holds `line` within ten seconds.
  bool comes(const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + seconds(10);
    while (!holds(line)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
  }
  bool holds(const std::string& line) const {
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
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

// A count goes out when its interval ends, though no refusal comes after;
// not before, and once. What was counted is then forgotten: the next refusal
// is logged whole.
TEST_F(RefusalLogTest, ACountGoesOutWhenItsIntervalEndsWithNoLaterRefusal) {
  const auto interval = milliseconds(300);
  base::RefusalLog log(interval);
  const auto start = base::RefusalLog::Clock::now();
  for (int i = 0; i < 4; ++i) log.refused("post sent again", "page 1", "p1 again", start);
  log.refused("event refused", "page 2", "p2 once", start);
  const std::string count = ">>> post sent again for page 1: 3 more in the 1 s after its last line";
  ASSERT_TRUE(comes(count)) << log_.text();
  EXPECT_GE(base::RefusalLog::Clock::now() - start, interval);
  EXPECT_EQ(lines(), (std::vector<std::string>{"p1 again", "p2 once", count}))
      << "a page refused once has no count to write";

  const auto later = base::RefusalLog::Clock::now();
  log.refused("post sent again", "page 1", "p1 later", later);
  log.refused("post sent again", "page 1", "p1 later", later);
  ASSERT_TRUE(comes(">>> post sent again for page 1: 1 more in the 1 s after its last line"))
      << log_.text();
  EXPECT_EQ(lines().size(), 5u) << log_.text();
}

// Whatever is counted goes out when the server stops (flush) and when the
// log ends, long before the interval's end.
TEST_F(RefusalLogTest, WhatIsCountedGoesOutAtFlushAndWhenTheLogEnds) {
  {
    base::RefusalLog log(seconds(60));
    const auto now = base::RefusalLog::Clock::now();
    for (int i = 0; i < 900; ++i) log.refused("host not accepted", "others", "flood", now);
    log.refused("foreign post", "10.0.0.1", "foreign", now);
    log.flush();
    ASSERT_EQ(lines().size(), 3u) << log_.text();
    EXPECT_EQ(lines()[0], "flood");
    EXPECT_EQ(lines()[1], "foreign");
    EXPECT_TRUE(base::startsWith(lines()[2], ">>> host not accepted for others: 899 more in the "))
        << lines()[2];
    // Flushed, the log starts afresh.
    log.refused("host not accepted", "others", "flood again", now);
    log.refused("host not accepted", "others", "flood again", now);
    EXPECT_EQ(lines().back(), "flood again");
  }
  EXPECT_TRUE(base::startsWith(lines().back(), ">>> host not accepted for others: 1 more in the "))
      << lines().back();
  EXPECT_EQ(lines().size(), 5u) << log_.text();
}

// The server's own log counts for a minute and keeps 4,096 clients or pages
// apart; past them, the first refusal of another is logged whole and the
// next counted under "others".
TEST_F(RefusalLogTest, TheServersOwnLogCountsForAMinuteAndKeeps4096Apart) {
  base::RefusalLog& log = base::RefusalLog::shared();
  log.flush();  // what earlier tests left
  const std::size_t before = lines().size();
  auto since = [&](std::size_t from) {
    const std::vector<std::string> all = lines();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  };
  const auto start = base::RefusalLog::Clock::now();
  log.refused("post sent again", "page 1", "first", start);
  log.refused("post sent again", "page 1", "within the minute", start + milliseconds(59'999));
  EXPECT_EQ(since(before), std::vector<std::string>{"first"});
  // The count goes out on a line of its own or with this one, whichever
  // comes first; this one is logged.
  log.refused("post sent again", "page 1", "after the minute", start + seconds(60));
  EXPECT_TRUE(base::startsWith(lines().back(), "after the minute")) << log_.text();
  EXPECT_NE(log_.text().find("1 more"), std::string::npos) << log_.text();

  log.flush();
  const std::size_t kept = lines().size();
  const auto now = base::RefusalLog::Clock::now();
  for (int page = 1; page <= 4098; ++page)
    log.refused("event refused", "page " + std::to_string(page),
                "from page " + std::to_string(page), now);
  const std::vector<std::string> logged = since(kept);
  ASSERT_EQ(logged.size(), 4097u);
  EXPECT_EQ(logged.back(), "from page 4097");
  log.flush();
  EXPECT_TRUE(base::startsWith(lines().back(), ">>> event refused for others: 1 more in the "))
      << lines().back();
}

}  // namespace
