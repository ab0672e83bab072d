// The HTTP server: Boost.Beast over Boost.Asio, a few I/O threads, keep-alive.
//
// Each request is handed to the handler as an Exchange. The handler answers at
// once or keeps the exchange and answers later from any thread; the
// connection reads its next request only after the answer is out. Idle
// connections hold no thread. Header and body sizes are bounded; a request
// the parser rejects is answered 4xx and the connection closed.
//
// A body is read only after its head passed the body planner: a request the
// planner refuses, or whose declared length is over the route's limit, is
// answered without reading the body, and so is one whose body does not fit in
// the room left for bodies in memory (503). Connections per client address
// may be capped, and more tightly those without a whole head, so that slow
// heads from a few addresses cannot take the room of everyone's; a
// connection over a cap is answered 503 and closed before anything of it is
// read. A request's head must be whole soon after its first byte;
// at the limit of connections the one that has waited longest for a head
// gives way to a newcomer, and at the descriptor limit the accept loop waits
// instead of spinning.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/Message.h"

namespace http {

class Exchange {
 public:
  virtual ~Exchange() = default;
  virtual const Request& request() const = 0;
  // Sends the answer; later calls are ignored. Safe from any thread.
  virtual void respond(Response response) = 0;
  // Or streams it: the head, then chunks as they come, then the end. An
  // exchange answered one way ignores the other.
  virtual void beginStream(int status, HeaderList headers) = 0;
  virtual void writeChunk(std::string data) = 0;
  virtual void endStream() = 0;
};

using Handler = std::function<void(std::shared_ptr<Exchange>)>;

// What to do with a request's body, decided from its head alone.
struct BodyPlan {
  std::optional<Response> refusal;  // answered at once; the body is never read
  std::uint64_t limit = 64 * 1024;  // bytes of body accepted
  std::filesystem::path file;       // when set, the body goes to this file, not to memory
  // Kept until the request's answer is complete.
  std::shared_ptr<const void> hold;
};
using BodyPlanner = std::function<BodyPlan(const Request& head)>;

struct ServerOptions {
  std::string address = "0.0.0.0";
  std::uint16_t port = 8075;  // 0 picks a free port (tests)
  int ioThreads = 2;
  std::size_t maxHeaderBytes = 16 * 1024;
  std::size_t maxBodyBytes = 64 * 1024 * 1024;  // the limit when no planner is set
  BodyPlanner planBody;
  int maxConnectionsPerAddress = 0;  // 0: no cap; trusted proxies are never capped
  // Of those, the connections that have not sent a whole head yet, or are
  // slow with one: new connections over it are turned away, and a kept-alive
  // one that begins a head slowly is closed. 0: no cap; only with the cap
  // above.
  int maxConnectionsWithoutHeadPerAddress = 0;
  // Peers whose X-Forwarded-For names the client.
  std::vector<std::string> trustedProxies;
  int idleSeconds = 75;  // keep-alive connections idle longer than this are closed
  int headSeconds = 15;  // a request's head must be whole this long after its first byte
  // Open connections in all; 0: the descriptor limit less a tenth.
  int maxConnections = 0;
  // Bytes of request bodies held in memory at once, across the server.
  std::uint64_t maxBodyBytesInMemory = 64 * 1024 * 1024;
};

class Server {
 public:
  Server(ServerOptions options, Handler handler);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts the I/O threads; throws std::runtime_error when the
  // address cannot be bound.
  void start();
  // Stops accepting, closes connections and joins the threads.
  void stop();
  std::uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace http
