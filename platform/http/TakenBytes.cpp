#include "platform/http/TakenBytes.h"

// Only here: <linux/tcp.h> has the byte counters, and clashes with
// <netinet/tcp.h>, which the server uses.
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace http {

std::optional<TakenBytes> takenBytes(int descriptor) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
  // An older kernel fills less of the structure: the counters then read 0.
  return TakenBytes{info.tcpi_bytes_acked, info.tcpi_bytes_sent};
}

}  // namespace http
