// The places where pages wait for their start, shared among clients.
#include "platform/ui/StartPlaces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Place = ui::StartPlaces::Place;

// What became of each page: the order in which those that waited started,
// and those refused. The places given to pages that waited are kept until a
// test lets them go.
struct Fates {
  std::vector<std::string> started;
  std::vector<std::string> refused;
  std::vector<Place> held;

  ui::StartPlaces::Page page(const std::string& name, const std::string& client, int lately) {
    return {client, lately,
            [this, name](Place place) {
              started.push_back(name);
              held.push_back(std::move(place));
            },
            [this, name] { refused.push_back(name); }};
  }
};

using Names = std::vector<std::string>;

// One client's burst takes every place and fills the line; newcomers' first
// pages take the places in line of the burst's last, and start as soon as
// places are freed, before the burst's pages that waited.
TEST(StartPlaces, AClientsBurstWaitsBehindOtherClientsFirstPages) {
  ui::StartPlaces places;
  Fates fates;
  std::vector<Place> burst;
  for (int i = 1; i <= 4; ++i) {
    burst.push_back(places.take(fates.page("b" + std::to_string(i), "burst", i), 4));
    ASSERT_TRUE(burst.back()) << i;
  }
  for (int i = 5; i <= 8; ++i)
    EXPECT_FALSE(places.take(fates.page("b" + std::to_string(i), "burst", i), 4)) << i;
  EXPECT_EQ(places.waiting(), 4u);
  EXPECT_TRUE(fates.refused.empty());

  EXPECT_FALSE(places.take(fates.page("n1", "newcomer 1", 1), 4));
  EXPECT_FALSE(places.take(fates.page("n2", "newcomer 2", 1), 4));
  EXPECT_FALSE(places.take(fates.page("b9", "burst", 9), 4));
  EXPECT_EQ(fates.refused, (Names{"b8", "b7", "b9"}));
  EXPECT_EQ(places.waiting(), 4u);

  burst.clear();
  EXPECT_EQ(fates.started, (Names{"n1", "n2", "b5", "b6"}));
  EXPECT_EQ(places.taken(), 4);
  fates.held.clear();
  EXPECT_EQ(places.taken(), 0);
  EXPECT_EQ(places.waiting(), 0u);
}

// Among clients that hold no place, the one that opened the fewest pages
// lately stands first: a crowd of addresses each opening page after page
// does not keep a newcomer out. Among equals the first come goes first.
TEST(StartPlaces, AmongClientsThatHoldNothingTheFewestPagesLatelyGoFirst) {
  ui::StartPlaces places;
  Fates fates;
  Place taken = places.take(fates.page("first", "someone", 1), 1);
  ASSERT_TRUE(taken);
  EXPECT_FALSE(places.take(fates.page("crowd a", "a", 40), 1));
  EXPECT_FALSE(places.take(fates.page("newcomer", "n", 1), 1));
  EXPECT_EQ(fates.refused, (Names{"crowd a"}));
  EXPECT_FALSE(places.take(fates.page("crowd b", "b", 30), 1));
  EXPECT_FALSE(places.take(fates.page("another", "m", 1), 1));
  EXPECT_EQ(fates.refused, (Names{"crowd a", "crowd b", "another"}));

  taken.reset();
  EXPECT_EQ(fates.started, (Names{"newcomer"}));
}

// Pages still in line when the places go are refused, not left unanswered.
TEST(StartPlaces, PagesInLineAreRefusedWhenThePlacesGo) {
  Fates fates;
  Place held;
  {
    ui::StartPlaces places;
    held = places.take(fates.page("started", "a", 1), 1);
    EXPECT_FALSE(places.take(fates.page("waiting", "b", 1), 1));
  }
  EXPECT_EQ(fates.refused, (Names{"waiting"}));
  held.reset();
  EXPECT_TRUE(fates.started.empty());
}

}  // namespace
