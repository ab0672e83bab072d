/*
 * Hands out start places and keeps the line of pages waiting for one, all in a State shared by the
 * StartPlaces and by every place it gave out. take gives a place at once when nobody waits and
 * there is room; otherwise it queues the page, or refuses it or the line's worst page. A place is
 * a shared pointer to a Hold whose destruction calls release, which gives the freed place to the
 * best-ranked waiting page through fillPlaces. Every start and refuse call is made after the mutex
 * is let go, so a callback may take or drop places without locking itself out.
 */
#include "platform/ui/StartPlaces.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

struct StartPlaces::State : std::enable_shared_from_this<State> {
  struct Waiting {
    Page page;
    std::uint64_t arrival = 0;
  };
  // Where a page stands: before every page whose rank is greater.
  using Rank = std::tuple<int, int, std::uint64_t>;
  // A page given a place it waited for, to be told outside the lock.
  struct Given {
    Page page;
    Place place;
  };

  std::mutex mutex;
  int places = 0;
  int taken = 0;
  std::unordered_map<std::string, int> heldBy;  // places by client
  std::vector<Waiting> line;                    // in order of arrival
  std::uint64_t arrivals = 0;

  int held(const std::string& client) const {
    auto it = heldBy.find(client);
    return it == heldBy.end() ? 0 : it->second;
  }
  // places of zero or less means no bound, so there is always room.
  bool room() const { return places <= 0 || taken < places; }

  // Each page's rank in line, in the line's order.
  std::vector<Rank> ranks() const {
    // ahead counts the client's pages met so far in line, so a client holding 1 place with 2 pages
    // waiting ranks them 1 and 2.
    std::unordered_map<std::string, int> ahead;
    std::vector<Rank> out;
    out.reserve(line.size());
    for (const Waiting& w : line)
      out.emplace_back(held(w.page.client) + ahead[w.page.client]++, w.page.lately, w.arrival);
    return out;
  }

  // Caller holds the mutex. The Hold keeps State alive through shared_from_this, so a place that
  // outlives its StartPlaces still releases into valid state.
  Place placeFor(const std::string& client) {
    ++taken;
    ++heldBy[client];
    struct Hold {
      Hold(std::shared_ptr<State> of, std::string holder)
          : state(std::move(of)), client(std::move(holder)) {}
      // release locks the mutex, so the last reference to a place must never be dropped by a
      // thread that holds it.
      ~Hold() { state->release(client); }
      std::shared_ptr<State> state;
      std::string client;
    };
    return std::make_shared<const Hold>(shared_from_this(), client);
  }

  // Gives the free places to the pages in line that stand first.
  std::vector<Given> fillPlaces() {
    std::vector<Given> given;
    while (!line.empty() && room()) {
      // Ranks are rebuilt each round because placeFor raised the chosen client's held count, which
      // lowers that client's other pages.
      const std::vector<Rank> rank = ranks();
      const auto first = std::min_element(rank.begin(), rank.end()) - rank.begin();
      Page page = std::move(line[first].page);
      line.erase(line.begin() + first);
      Place place = placeFor(page.client);
      given.push_back({std::move(page), std::move(place)});
    }
    return given;
  }

  void release(const std::string& client) {
    std::vector<Given> given;
    {
      std::lock_guard lock(mutex);
      --taken;
      if (auto it = heldBy.find(client); it != heldBy.end() && --it->second <= 0) heldBy.erase(it);
      given = fillPlaces();
    }
    // A started page may free its place at once, and that re-enters release.
    for (Given& g : given) g.page.start(std::move(g.place));
  }
};

StartPlaces::StartPlaces() : state_(std::make_shared<State>()) {}

StartPlaces::~StartPlaces() {
  // Refused outside the lock; places still held keep State alive and later releases find an empty
  // line.
  std::vector<State::Waiting> line;
  {
    std::lock_guard lock(state_->mutex);
    line.swap(state_->line);
  }
  for (State::Waiting& w : line) w.page.refuse();
}

StartPlaces::Place StartPlaces::take(Page page, int places) {
  std::optional<Page> refused;
  std::vector<State::Given> given;
  {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // The bound given with this call replaces the previous one for all later fills.
    s.places = places;
    // Only when nobody waits, so a newcomer never jumps the line.
    if (s.line.empty() && s.room()) return s.placeFor(page.client);
    const std::uint64_t arrival = s.arrivals++;
    // The line holds as many pages as there are places, unbounded when places is zero or less.
    if (places <= 0 || static_cast<int>(s.line.size()) < places) {
      s.line.push_back({std::move(page), arrival});
    } else {
      const std::vector<State::Rank> rank = s.ranks();
      const auto last = std::max_element(rank.begin(), rank.end()) - rank.begin();
      int ahead = 0;
      // The newcomer's ahead counts all its client's pages in line, since its arrival is the
      // latest.
      for (const State::Waiting& w : s.line) ahead += w.page.client == page.client;
      const State::Rank mine{s.held(page.client) + ahead, page.lately, arrival};
      // On equal held and lately values the newcomer's later arrival ranks it last, so it is the
      // one refused.
      if (mine < rank[last]) {
        refused = std::move(s.line[last].page);
        s.line.erase(s.line.begin() + last);
        s.line.push_back({std::move(page), arrival});
      } else {
        refused = std::move(page);
      }
    }
    // The places may have grown since the line formed.
    given = s.fillPlaces();
  }
  if (refused) refused->refuse();
  for (State::Given& g : given) g.page.start(std::move(g.place));
  // Null: the page's start or refuse callback tells its fate instead.
  return nullptr;
}

int StartPlaces::taken() const {
  std::lock_guard lock(state_->mutex);
  return state_->taken;
}

std::size_t StartPlaces::waiting() const {
  std::lock_guard lock(state_->mutex);
  return state_->line.size();
}

}  // namespace ui
