// The HTTP server: Boost.Beast over Boost.Asio, a few I/O threads, keep-alive.
//
// Each request is handed to the handler as an Exchange. The handler answers at
// once or keeps the exchange and answers later from any thread; the
// connection reads its next request only after the answer is out. Idle
// connections hold no thread. Header and body sizes are bounded; a request
// the parser rejects is answered 4xx and the connection closed.
//
// A request's head is read whole before anything of its body, and the body
// planner decides from it: a request it refuses, or whose declared length is
// over the route's limit, is answered without reading the body; a route that
// takes no body answers at once and the connection closes, its declared body
// never read. A body's bytes are counted as they arrive, by what its text
// takes, against its client's share of the room for bodies in memory (a body
// over it is answered 503) and the room itself (where the slowest body gives
// way). A chunked body's framing is held a few KiB at most (400 beyond). The
// whole request must arrive within requestSeconds of its first byte,
// stretched by the time its body's own bytes need at the least rate;
// framing stretches nothing. An answer must be taken by its client as a
// request must come: within answerSeconds of its first byte, stretched while
// it is taken at the least rate; what answers hold until they are taken is
// counted per client in a room of its own, where the answers of the clients
// holding most give way. What each client may hold at the edge, and what
// gives way when the server is full, is the ClientLedger's; while those
// giving way are still open, and at the descriptor limit, the accept loop
// waits instead of spinning.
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
  std::uint64_t limit = 64 * 1024;  // bytes of body accepted; 0: the route takes none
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
  // Of a client's connections, those whose request is not whole yet (a new
  // connection counts until its first head is whole): at the cap, its
  // longest-waiting one gives way to the newcomer. 0: no cap. Behind a
  // trusted proxy a request counts under the client the proxy names once its
  // head is read.
  int maxIncompleteRequestsPerAddress = 0;
  // Peers whose X-Forwarded-For names the client.
  std::vector<std::string> trustedProxies;
  int idleSeconds = 75;  // keep-alive connections idle longer than this are closed
  // A request, head and body, must be whole this long after its first byte,
  // and a second more for each minBodyBytesPerSecond of body that came.
  int requestSeconds = 15;
  std::uint64_t minBodyBytesPerSecond = 4096;
  // Open connections in all (a sixteenth more while some give way to
  // newcomers); 0: the descriptor limit less a tenth.
  int maxConnections = 0;
  // Bytes of request bodies held in memory at once, across the server, and
  // by one client (0: a sixteenth of them).
  std::uint64_t maxBodyBytesInMemory = 64 * 1024 * 1024;
  std::uint64_t maxBodyBytesPerClient = 0;
  // An answer must be taken by its client this long after its first byte,
  // and a second more for each minAnswerBytesPerSecond it took. One whose
  // client took nothing of it for answerStalledSeconds is stalled: it gives
  // way first when the server, or its client, is at its cap.
  int answerSeconds = 15;
  std::uint64_t minAnswerBytesPerSecond = 4096;
  int answerStalledSeconds = 5;
  // Bytes of answers their clients have not taken yet, across the server
  // and by one client (0: a sixteenth of them; a client's only answer fits
  // whatever its size).
  std::uint64_t maxAnswerBytesInMemory = 64 * 1024 * 1024;
  std::uint64_t maxAnswerBytesPerClient = 0;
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
