// Load generator for static-file GETs: N keep-alive connections, each sending
// one GET after another for a fixed time, then one summary of throughput and
// latency.
//
// The client speaks raw HTTP/1.1 and frames answers by Content-Length only:
// the server under test always sends it, and a light client leaves the CPU to
// the server on a shared machine.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it
#include <vector>

#include <boost/asio.hpp>

#include "bench/Percentile.h"
#include "platform/base/Text.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Defaults used when a flag is absent. The port stays text because the resolver takes a service
// string, and threads is both the io_context's concurrency hint and the number of threads that run
// it.
struct Options {
  std::string host = "127.0.0.1";
  std::string port = "8075";
  std::string path = "/files/css/bench.css";
  int connections = 100;
  int seconds = 10;
  int warmup = 2;
  int threads = 2;
};

// Accepts only text that is digits from start to end: "10x" stops early and is refused, and "-5"
// parses but is refused as negative. Zero passes only when zeroAllowed, which only --warmup asks
// for.
std::optional<int> parsePositive(std::string_view text, bool zeroAllowed) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 0 || (value == 0 && !zeroAllowed)) return std::nullopt;
  return value;
}

// Arguments come as name and value pairs; a name with no value after it, an unknown name or a bad
// value makes the whole parse fail.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    auto number = [&](int& out, bool zeroAllowed) {
      auto parsed = parsePositive(value, zeroAllowed);
      if (parsed) out = *parsed;
      return parsed.has_value();
    };
    bool ok = true;
    if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      int port = 0;
      // The port is checked as a number from 1 to 65535 but stored as the text given.
      ok = number(port, false) && port < 65536;
      options.port = value;
    } else if (arg == "--path") {
      options.path = value;
      // The path goes straight into the request line, so it must begin with '/'.
      ok = !value.empty() && value.front() == '/';
    } else if (arg == "--connections") {
      ok = number(options.connections, false);
    } else if (arg == "--seconds") {
      ok = number(options.seconds, false);
    } else if (arg == "--warmup") {
      ok = number(options.warmup, true);
    } else if (arg == "--threads") {
      ok = number(options.threads, false);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

// close is true when the connection cannot be reused for the next request after this answer.
struct ResponseHead {
  int status = 0;
  std::size_t contentLength = 0;
  bool close = false;
};

// Parses the status line and the two headers the client needs; the text ends
// with the blank line.
std::optional<ResponseHead> parseHead(std::string_view text) {
  ResponseHead head;
  // "HTTP/1.1 200" is 12 characters, the shortest head accepted. The status is the three
  // characters after the first space, so "HTTP/1.1 200 OK" gives 200.
  if (text.size() < 12 || text.substr(0, 5) != "HTTP/") return std::nullopt;
  auto space = text.find(' ');
  if (space == std::string_view::npos || space + 4 > text.size()) return std::nullopt;
  auto code = parsePositive(text.substr(space + 1, 3), false);
  if (!code) return std::nullopt;
  head.status = *code;
  // An HTTP/1.0 answer closes by default; a Connection header found below replaces this either
  // way.
  head.close = text.substr(0, space) == "HTTP/1.0";

  bool haveLength = false;
  // Skips the status line; the loop stops at the empty line that ends the head.
  std::size_t lineStart = text.find("\r\n") + 2;
  while (lineStart < text.size()) {
    auto lineEnd = text.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos || lineEnd == lineStart) break;
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (base::iequals(name, "content-length")) {
      auto [end, ec] =
          std::from_chars(value.data(), value.data() + value.size(), head.contentLength);
      if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
      haveLength = true;
    } else if (base::iequals(name, "connection")) {
      head.close = base::iequals(value, "close");
    }
  }
  // 1xx, 204 and 304 answers carry no body, so any Content-Length they send is ignored. Every
  // other answer must give one, since the client cannot frame a body any other way.
  bool noBody = head.status / 100 == 1 || head.status == 204 || head.status == 304;
  if (noBody) head.contentLength = 0;
  if (!haveLength && !noBody) return std::nullopt;
  return head;
}

// What the run shares between connections; read-only once running, apart
// from the atomic.
struct Run {
  Run(asio::io_context& io, int connections) : io(io), connections(connections) {}

  asio::io_context& io;
  const int connections;
  tcp::resolver::results_type endpoints;
  std::string request;
  Clock::time_point measureStart;
  Clock::time_point measureEnd;
  // Counts connections that have stopped; the one that brings it to the total stops the
  // io_context.
  std::atomic<int> finished{0};
};

// One keep-alive connection. Only one operation is outstanding at a time, so
// its handlers never run concurrently and its counters need no lock.
class Connection {
 public:
  explicit Connection(Run& run) : run_(run), socket_(run.io), retry_(run.io) {
    header_.reserve(1024);
  }

  void start() { connect(); }

  std::vector<std::uint32_t> latenciesUs;
  std::uint64_t errors = 0;
  std::uint64_t connects = 0;
  bool done = false;

 private:
  static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

  void connect() {
    // Checked before each connect, so a connection that is reconnecting after the window has
    // closed finishes instead.
    if (Clock::now() >= run_.measureEnd) return finish();
    asio::async_connect(socket_, run_.endpoints, [this](boost::system::error_code ec, auto&&) {
      if (ec) return fail(true);
      ++connects;
      socket_.set_option(tcp::no_delay(true), ec);
      send();
    });
  }

  void send() {
    // Taken before the write, so a latency includes sending the request as well as waiting for the
    // answer.
    sentAt_ = Clock::now();
    asio::async_write(socket_, asio::buffer(run_.request),
                      [this](boost::system::error_code ec, std::size_t) {
                        if (ec) return fail(false);
                        // Clears the previous answer's head so the next read starts parsing a new
                        // one.
                        inHead_ = true;
                        header_.clear();
                        receive();
                      });
  }

  void receive() {
    socket_.async_read_some(
        asio::buffer(buffer_), [this](boost::system::error_code ec, std::size_t n) {
          if (ec) return fail(false);
          std::size_t bodyBytes = n;
          if (inHead_) {
            // The head may arrive in pieces; look for its end across them.
            std::size_t searchFrom = header_.size() >= 3 ? header_.size() - 3 : 0;
            header_.append(buffer_.data(), n);
            auto end = header_.find("\r\n\r\n", searchFrom);
            if (end == std::string::npos) {
              if (header_.size() > kMaxHeaderBytes) return fail(false);
              return receive();
            }
            std::size_t headSize = end + 4;
            // Bytes after the blank line that came in the same reads are already body. Earlier
            // pieces held no end of head, so these bytes come only from the latest read.
            bodyBytes = header_.size() - headSize;
            auto head = parseHead(std::string_view(header_).substr(0, headSize));
            if (!head) return fail(false);
            head_ = *head;
            bodyLeft_ = head_.contentLength;
            inHead_ = false;
          }
          // No pipelining: bytes beyond the body mean the framing is wrong.
          if (bodyBytes > bodyLeft_) return fail(false);
          // Example: Content-Length 1000 with 300 body bytes in the head's read leaves 700, and
          // reads go on until this reaches zero.
          bodyLeft_ -= bodyBytes;
          if (bodyLeft_ > 0) return receive();
          complete();
        });
  }

  void complete() {
    auto now = Clock::now();
    // Answers other than 2xx count as errors and give no latency. Good answers during the warm-up
    // or after the end are not recorded.
    if (head_.status / 100 != 2) {
      ++errors;
    } else if (now >= run_.measureStart && now < run_.measureEnd) {
      latenciesUs.push_back(static_cast<std::uint32_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(now - sentAt_).count()));
    }
    if (now >= run_.measureEnd) return finish();
    // The server said it will close, so a fresh connection is opened before the next request.
    if (head_.close) {
      boost::system::error_code ignored;
      socket_.close(ignored);
      return connect();
    }
    send();
  }

  // Counts the error and starts over on a new connection; a refused connect
  // waits a little so a missing server is not hammered in a tight loop.
  void fail(bool connecting) {
    ++errors;
    boost::system::error_code ignored;
    socket_.close(ignored);
    if (!connecting) return connect();
    retry_.expires_after(std::chrono::milliseconds(50));
    retry_.async_wait([this](boost::system::error_code) { connect(); });
  }

  void finish() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    done = true;
    // The atomic increment returns the new count, so only one connection, the last, sees it equal
    // the total and stops the run.
    if (++run_.finished == run_.connections) run_.io.stop();
  }

  Run& run_;
  tcp::socket socket_;
  asio::steady_timer retry_;
  // Reused for every read; each connection holds 64 KiB, so 100 connections take about 6.4 MB.
  std::array<char, 64 * 1024> buffer_;
  std::string header_;
  bool inHead_ = true;
  ResponseHead head_;
  std::size_t bodyLeft_ = 0;
  Clock::time_point sentAt_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--host 127.0.0.1] [--port 8075] [--path /files/css/bench.css]\n"
                 "          [--connections 100] [--seconds 10] [--warmup 2] [--threads 2]\n",
                 argv[0]);
    return 2;
  }

  // The thread count is passed as the concurrency hint.
  asio::io_context io(options.threads);
  Run run(io, options.connections);
  try {
    run.endpoints = tcp::resolver(io).resolve(options.host, options.port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot resolve %s:%s: %s\n", options.host.c_str(), options.port.c_str(),
                 e.what());
    return 1;
  }
  // Built once and shared read-only by every connection; the Host header carries the port as
  // given.
  run.request = "GET " + options.path + " HTTP/1.1\r\nHost: " + options.host + ":" + options.port +
                "\r\nAccept: */*\r\n\r\n";
  auto startedAt = Clock::now();
  // Warm-up time comes first, then the measured window of options.seconds.
  run.measureStart = startedAt + std::chrono::seconds(options.warmup);
  run.measureEnd = run.measureStart + std::chrono::seconds(options.seconds);

  std::vector<std::unique_ptr<Connection>> connections;
  for (int i = 0; i < options.connections; ++i) {
    connections.push_back(std::make_unique<Connection>(run));
    // Reserves 65536 latencies up front so most runs do not reallocate while being timed.
    connections.back()->latenciesUs.reserve(std::size_t{1} << 16);
    connections.back()->start();
  }
  // A connection whose answer never comes must not hold the run open.
  asio::steady_timer deadline(io, run.measureEnd + std::chrono::seconds(2));
  // Fires two seconds after the window ends and stops io even if some connection still waits for
  // an answer. Such connections are left with done false and counted as errors below.
  deadline.async_wait([&io](boost::system::error_code) { io.stop(); });

  std::vector<std::jthread> threads;
  for (int i = 0; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });
  // A jthread joins in its destructor, so clearing the vector waits until every io.run has
  // returned.
  threads.clear();  // joins

  std::vector<std::uint32_t> latencies;
  std::uint64_t errors = 0;
  std::uint64_t connects = 0;
  for (const auto& c : connections) {
    latencies.insert(latencies.end(), c->latenciesUs.begin(), c->latenciesUs.end());
    errors += c->errors + (c->done ? 0 : 1);  // still waiting at the deadline
    connects += c->connects;
  }
  // Sorted so percentile can index into it and the largest value is last.
  std::sort(latencies.begin(), latencies.end());

  std::printf("GET http://%s:%s%s, %d connections, %d client threads, %d s after %d s warm-up\n",
              options.host.c_str(), options.port.c_str(), options.path.c_str(), options.connections,
              options.threads, options.seconds, options.warmup);
  std::printf("requests    %zu\n", latencies.size());
  std::printf("errors      %llu\n", static_cast<unsigned long long>(errors));
  std::printf("connects    %llu\n", static_cast<unsigned long long>(connects));
  // Divided by the measured window only, since warm-up requests were not recorded.
  std::printf("requests/s  %.0f\n", static_cast<double>(latencies.size()) / options.seconds);
  std::printf("latency us  p50 %u  p99 %u  max %u\n", percentile(latencies, 0.50),
              percentile(latencies, 0.99), latencies.empty() ? 0u : latencies.back());
  // Exits with 1 when nothing was measured or any error occurred, so a script can check the run.
  return latencies.empty() || errors > 0 ? 1 : 0;
}
