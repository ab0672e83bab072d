// What a client's kernel has taken of the bytes sent to it on a TCP
// connection, read from the kernel's own counters.
//
// An answer that waits for its client is judged by whether its bytes move,
// not by whether the kernel happens to have room at the moment one looks: a
// client reading steadily may have a full buffer at any instant, and one
// reading nothing may have a little room left. Bytes acknowledged beyond what
// was already on the wire at the last look could only go out because the
// client's window opened after it: its client took some.
#pragma once

#include <cstdint>
#include <optional>

namespace http {

struct TakenBytes {
  std::uint64_t acknowledged = 0;  // taken by the client's kernel
  std::uint64_t sent = 0;          // put on the wire so far
};

// The connection's counters; nothing when the descriptor is no TCP socket.
std::optional<TakenBytes> takenBytes(int descriptor);

}  // namespace http
