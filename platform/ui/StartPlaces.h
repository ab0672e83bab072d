// The places where pages wait for their sessions to start, shared fairly
// among clients.
//
// A start costs tens of milliseconds of a worker, so only so many pages may
// wait for theirs at once: a click waits behind no more than those. A page
// that finds every place taken waits in a line of as many pages, which takes
// a place as one is freed in the order of what each client already has: the
// page of the client that holds the fewest places and has the fewest pages
// ahead of it in line first, of those the client that opened the fewest
// pages lately, then the first come. A page that finds the line full takes
// the line's last page's place if it stands before that one, and that page is
// refused; else it is refused itself. So a client's burst waits behind other
// clients' first pages, and a newcomer's first page is never refused because
// a few clients hold every place.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class StartPlaces {
 public:
  // A place, held while it lives.
  using Place = std::shared_ptr<const void>;
  struct Page {
    std::string client;  // its counting key (http::clientKey)
    int lately = 0;      // the pages its client opened lately, this one too
    // Once the page holds a place it waited for in line; called on the
    // thread that freed that place.
    std::function<void(Place)> start;
    // When the page gets no place.
    std::function<void()> refuse;
  };

  StartPlaces();
  // Refuses the pages still in line.
  ~StartPlaces();
  StartPlaces(const StartPlaces&) = delete;
  StartPlaces& operator=(const StartPlaces&) = delete;

  // A place for the page at once (neither of its calls made), else null: it
  // waits in line, or it or the line's last page was refused before this
  // returns. `places`: how many there are, 0 for no bound.
  Place take(Page page, int places);

  int taken() const;
  std::size_t waiting() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace ui
