// Load generator for the event round trip: N browser sessions, each posting
// one click after another for a fixed time, then one summary of throughput
// and latency.
//
// Each session does what the browser runtime does: GET / with a cookie jar of
// its own, keeps the ov_browser cookie, reads its session id and the click
// button's id from the page, then posts click events on its own keep-alive
// connection, one in flight, and checks that each answer carries the label's
// new caption. With --open-only it only opens the sessions and waits, so a
// script can measure what idle sessions cost the server.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it
#include <vector>

#include <boost/asio.hpp>

#include "bench/HttpAnswer.h"
#include "bench/Percentile.h"
#include "platform/base/Text.h"

namespace {

using bench::numberAfter;
using bench::parseNumber;
using bench::ResponseReader;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

struct Options {
  std::string host = "127.0.0.1";
  std::string port = "8075";
  int sessions = 100;
  int seconds = 10;
  int warmup = 2;
  int threads = 2;
  int openTimeout = 60;  // seconds for opening every session
  int openParallel = 0;  // sessions being opened at once; 0: all
  bool openOnly = false;
  int hold = 0;  // --open-only: seconds to wait; 0 waits for stdin to close
  int pid = 0;   // the server's, to read its CPU time over the measured part
};

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--open-only") {
      options.openOnly = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    auto number = [&](int& out, long long min, long long max) {
      auto parsed = parseNumber(value);
      if (!parsed || *parsed < min || *parsed > max) return false;
      out = static_cast<int>(*parsed);
      return true;
    };
    int ignored = 0;
    bool ok = true;
    if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      ok = number(ignored, 1, 65535);
      options.port = value;
    } else if (arg == "--sessions") {
      ok = number(options.sessions, 1, 1'000'000);
    } else if (arg == "--seconds") {
      ok = number(options.seconds, 1, 86'400);
    } else if (arg == "--warmup") {
      ok = number(options.warmup, 0, 86'400);
    } else if (arg == "--threads") {
      ok = number(options.threads, 1, 256);
    } else if (arg == "--open-timeout") {
      ok = number(options.openTimeout, 1, 86'400);
    } else if (arg == "--open-parallel") {
      ok = number(options.openParallel, 0, 1'000'000);
    } else if (arg == "--hold") {
      ok = number(options.hold, 0, 86'400);
    } else if (arg == "--pid") {
      ok = number(options.pid, 1, 1LL << 30);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

// A process's user and system CPU time, from /proc; -1 when unreadable.
double cpuSeconds(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  std::FILE* file = std::fopen(path, "r");
  if (!file) return -1;
  char stat[1024] = {};
  const size_t n = std::fread(stat, 1, sizeof stat - 1, file);
  std::fclose(file);
  const char* close = std::strrchr(stat, ')');  // the name may hold spaces
  unsigned long long user = 0, system = 0;
  // After the name: state and ten numbers, then utime and stime in ticks.
  if (n == 0 || !close ||
      std::sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                  &system) != 2)
    return -1;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What a session needs from its page: the boot JSON's session id, the first
// batch's seq, the click button's id, and the number of controls made.
struct Page {
  std::string sessionId;
  long long seq = 0;
  int buttonId = 0;
  int controls = 0;
};

std::optional<Page> parsePage(std::string_view html) {
  auto boot = html.find("id=\"ov-boot\"");
  if (boot == std::string_view::npos) return std::nullopt;
  std::string_view json = html.substr(boot);
  json = json.substr(0, json.find("</script>"));

  Page page;
  constexpr std::string_view kSession = "\"session\":\"";
  auto at = json.find(kSession);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view id = json.substr(at + kSession.size());
  page.sessionId = id.substr(0, id.find('"'));
  if (page.sessionId.empty() || page.sessionId.size() == id.size()) return std::nullopt;

  auto seq = numberAfter(json, "\"batch\":{\"seq\":");
  if (!seq) return std::nullopt;
  page.seq = *seq;

  // Create entries read {"id":N,"cls":...,"props":{"name":...}: the button's
  // id is the last "id" before its name.
  auto name = json.find("\"props\":{\"name\":\"btnClick\"");
  if (name == std::string_view::npos) return std::nullopt;
  auto entry = json.rfind("{\"id\":", name);
  auto button =
      entry == std::string_view::npos ? std::nullopt : numberAfter(json, "{\"id\":", entry);
  if (!button || *button <= 0) return std::nullopt;
  page.buttonId = static_cast<int>(*button);

  // Every create entry names its parent; forms have parent 0.
  constexpr std::string_view kParent = ",\"parent\":";
  for (auto p = json.find(kParent); p != std::string_view::npos; p = json.find(kParent, p + 1))
    if (json.substr(p + kParent.size(), 2) != "0,") ++page.controls;
  return page;
}

struct Errors {
  std::uint64_t open = 0;     // page missing, refused or not understood
  std::uint64_t connect = 0;  // refused or failed connects
  std::uint64_t io = 0;       // read or write errors, connection closed early
  std::uint64_t framing = 0;  // malformed answers
  std::uint64_t status = 0;   // non-2xx event answers
  std::uint64_t content = 0;  // answers without the expected caption
  std::uint64_t unfinished = 0;

  std::uint64_t total() const {
    return open + connect + io + framing + status + content + unfinished;
  }
  void add(const Errors& e) {
    open += e.open;
    connect += e.connect;
    io += e.io;
    framing += e.framing;
    status += e.status;
    content += e.content;
    unfinished += e.unfinished;
  }
};

class Session;

// What the run shares between sessions. The atomics are touched from both
// client threads; the rest is written before the sessions read it.
struct Run {
  Run(asio::io_context& io, const Options& options)
      : io(io), options(options), deadline(io), cpuTimer(io) {}

  asio::io_context& io;
  const Options& options;
  tcp::resolver::results_type endpoints;
  std::string hostHeader;
  std::vector<std::unique_ptr<Session>> sessions;
  std::atomic<int> nextToOpen{0};
  std::atomic<int> settled{0};  // sessions opened or given up
  std::atomic<int> opened{0};
  std::atomic<int> finished{0};
  std::atomic<bool> allSettled{false};
  Clock::time_point openStart;
  Clock::time_point openEnd;
  Clock::time_point measureStart;
  Clock::time_point measureEnd;
  asio::steady_timer deadline;
  // The server's CPU seconds at the start and the end of the measured part.
  asio::steady_timer cpuTimer;
  double serverCpuStart = -1;
  double serverCpuEnd = -1;
  std::atomic<bool> serverCpuEndRead{false};

  void readServerCpuStart();
  // At the end of the measured part, or by the first session to finish if
  // that comes first.
  void readServerCpuEnd() {
    if (options.pid > 0 && !serverCpuEndRead.exchange(true)) serverCpuEnd = cpuSeconds(options.pid);
  }
  void openNext();
  void sessionSettled(bool ok);
  void sessionFinished() {
    if (Clock::now() >= measureEnd) readServerCpuEnd();
    if (++finished == static_cast<int>(sessions.size())) io.stop();
  }
};

// One browser session on one keep-alive connection. Only one operation is
// outstanding at a time, so its handlers never run concurrently and its
// counters need no lock.
class Session {
 public:
  explicit Session(Run& run) : run_(run), socket_(run.io), retry_(run.io) {}

  void open() { connect(); }
  bool isOpen() const { return page_.buttonId != 0; }
  int controls() const { return page_.controls; }

  void startClicking() {
    phase_ = Phase::Clicking;
    if (socket_.is_open()) return send();
    connect();
  }
  // A session that never opened has nothing to click.
  void giveUp() { finish(); }

  std::vector<std::uint32_t> latenciesUs;
  Errors errors;
  std::uint64_t connects = 0;
  int lastBadStatus = 0;
  bool done = false;

 private:
  enum class Phase { Opening, Clicking };

  void connect() {
    if (phase_ == Phase::Clicking && Clock::now() >= run_.measureEnd) return finish();
    asio::async_connect(socket_, run_.endpoints, [this](boost::system::error_code ec, auto&&) {
      if (ec) {
        ++errors.connect;
        return retryLater();
      }
      ++connects;
      socket_.set_option(tcp::no_delay(true), ec);
      send();
    });
  }

  void send() {
    if (phase_ == Phase::Opening) {
      request_ = "GET / HTTP/1.1\r\nHost: " + run_.hostHeader +
                 "\r\nAccept: text/html\r\nUser-Agent: event_bench\r\n\r\n";
    } else {
      std::string body = "{\"seq\":" + std::to_string(page_.seq) +
                         ",\"post\":" + std::to_string(post_) +
                         ",\"events\":[{\"id\":" + std::to_string(page_.buttonId) +
                         ",\"name\":\"click\",\"params\":{}}]}";
      request_ =
          "POST /ov/event HTTP/1.1\r\nHost: " + run_.hostHeader +
          "\r\nCookie: ov_browser=" + cookie_ + "\r\nX-OV-Session: " + page_.sessionId +
          "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\n\r\n" + body;
    }
    reader_.reset();
    sentAt_ = Clock::now();
    asio::async_write(socket_, asio::buffer(request_),
                      [this](boost::system::error_code ec, std::size_t) {
                        if (ec) return ioFailed();
                        receive();
                      });
  }

  void receive() {
    socket_.async_read_some(asio::buffer(buffer_),
                            [this](boost::system::error_code ec, std::size_t n) {
                              if (ec) return ioFailed();
                              switch (reader_.feed(buffer_.data(), n)) {
                                case ResponseReader::Result::More:
                                  return receive();
                                case ResponseReader::Result::Bad:
                                  ++errors.framing;
                                  return dropConnection();
                                case ResponseReader::Result::Done:
                                  return phase_ == Phase::Opening ? opened() : clicked();
                              }
                            });
  }

  void opened() {
    if (!reader_.browserCookie.empty()) cookie_ = reader_.browserCookie;
    // A server whose page starts are all taken says "busy, try again": the
    // page is asked for again a second later, as a person's "Try again".
    if (reader_.status == 503) {
      closeSocket();
      retry_.expires_after(seconds(1));
      retry_.async_wait([this](boost::system::error_code) { connect(); });
      return;
    }
    auto page = reader_.status == 200 ? parsePage(reader_.body) : std::nullopt;
    if (!page || cookie_.empty()) {
      ++errors.open;
      if (reader_.status != 200) lastBadStatus = reader_.status;
      closeSocket();
      return run_.sessionSettled(false);
    }
    page_ = std::move(*page);
    // Idle sessions are measured without their connections.
    if (reader_.close || run_.options.openOnly) closeSocket();
    run_.sessionSettled(true);
  }

  void clicked() {
    auto now = Clock::now();
    const std::string& body = reader_.body;
    if (reader_.status / 100 != 2) {
      ++errors.status;
      lastBadStatus = reader_.status;
    } else {
      // Each click must come back with the label's new caption. After a lost
      // answer the server is ahead; follow its count.
      std::string expected = "\"clicks " + std::to_string(clicks_ + 1) + "\"";
      if (body.find(expected) != std::string::npos) {
        ++clicks_;
        if (now >= run_.measureStart && now < run_.measureEnd)
          latenciesUs.push_back(
              static_cast<std::uint32_t>(duration_cast<microseconds>(now - sentAt_).count()));
      } else {
        ++errors.content;
        if (auto n = numberAfter(body, "\"clicks ")) clicks_ = *n;
      }
      // The seq of the last batch applied goes with the next post.
      if (auto at = body.rfind("{\"seq\":"); at != std::string::npos)
        if (auto seq = numberAfter(body, "{\"seq\":", at)) page_.seq = *seq;
    }
    // As the browser numbers its posts: one sent again after a failure
    // keeps its number, any other answer moves on to the next.
    if (reader_.status / 100 != 5 && reader_.status != 429) ++post_;
    if (now >= run_.measureEnd) return finish();
    if (reader_.status / 100 != 2) return retryLater();
    if (reader_.close) {
      closeSocket();
      return connect();
    }
    send();
  }

  void ioFailed() {
    ++errors.io;
    dropConnection();
  }

  void dropConnection() {
    closeSocket();
    if (phase_ == Phase::Opening) return run_.sessionSettled(false);
    retryLater();
  }

  // Waits a little before the next try so a failing server is not hammered
  // in a tight loop.
  void retryLater() {
    closeSocket();
    if (phase_ == Phase::Opening) return run_.sessionSettled(false);
    if (Clock::now() >= run_.measureEnd) return finish();
    retry_.expires_after(milliseconds(50));
    retry_.async_wait([this](boost::system::error_code) { connect(); });
  }

  void closeSocket() {
    boost::system::error_code ignored;
    socket_.close(ignored);
  }

  void finish() {
    closeSocket();
    done = true;
    run_.sessionFinished();
  }

  Run& run_;
  tcp::socket socket_;
  asio::steady_timer retry_;
  Phase phase_ = Phase::Opening;
  std::array<char, 16 * 1024> buffer_;
  std::string request_;
  ResponseReader reader_;
  std::string cookie_;
  Page page_;
  long long clicks_ = 0;
  long long post_ = 1;  // the number of the post to send
  Clock::time_point sentAt_;
};

void Run::openNext() {
  int next = nextToOpen++;
  if (next < static_cast<int>(sessions.size())) sessions[static_cast<std::size_t>(next)]->open();
}

void Run::sessionSettled(bool ok) {
  if (ok) ++opened;
  if (++settled != static_cast<int>(sessions.size())) return openNext();
  // The last session to settle starts the measured part; every other session
  // is waiting, so handing each its first step from here is safe.
  allSettled = true;
  openEnd = Clock::now();
  if (options.openOnly) return io.stop();
  measureStart = openEnd + std::chrono::seconds(options.warmup);
  measureEnd = measureStart + std::chrono::seconds(options.seconds);
  for (auto& s : sessions) {
    Session* session = s.get();
    if (session->isOpen())
      asio::post(io, [session] { session->startClicking(); });
    else
      asio::post(io, [session] { session->giveUp(); });
  }
  if (options.pid > 0) readServerCpuStart();
  // A session whose answer never comes must not hold the run open.
  deadline.expires_at(measureEnd + std::chrono::seconds(2));
  deadline.async_wait([this](boost::system::error_code ec) {
    if (!ec) io.stop();
  });
}

void Run::readServerCpuStart() {
  cpuTimer.expires_at(measureStart);
  cpuTimer.async_wait([this](boost::system::error_code ec) {
    if (ec) return;
    serverCpuStart = cpuSeconds(options.pid);
    cpuTimer.expires_at(measureEnd);
    cpuTimer.async_wait([this](boost::system::error_code ec) {
      if (!ec) readServerCpuEnd();
    });
  });
}

// One descriptor per session and a few more; the soft limit is often 1024.
void raiseFileLimit(int sessions) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  rlim_t wanted = static_cast<rlim_t>(sessions) + 64;
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < wanted)
    std::fprintf(stderr, "warning: only %llu file descriptors for %d sessions\n",
                 static_cast<unsigned long long>(limit.rlim_cur), sessions);
}

// Returns when stdin reaches its end or after holdSeconds (0: no limit).
void waitForStdinOrTime(int holdSeconds) {
  auto until = Clock::now() + std::chrono::seconds(holdSeconds);
  std::array<char, 256> sink;
  for (;;) {
    int timeoutMs = -1;
    if (holdSeconds > 0) {
      auto left = duration_cast<milliseconds>(until - Clock::now()).count();
      if (left <= 0) return;
      timeoutMs = static_cast<int>(left);
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&in, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    if (read(STDIN_FILENO, sink.data(), sink.size()) <= 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--host 127.0.0.1] [--port 8075] [--sessions 100] [--seconds 10]\n"
                 "          [--warmup 2] [--threads 2] [--open-timeout 60] [--open-parallel N]\n"
                 "          [--pid SERVER_PID]\n"
                 "       %s --open-only [--hold SECONDS] [--host H] [--port P] [--sessions N]\n"
                 "          [--open-parallel N]\n",
                 argv[0], argv[0]);
    return 2;
  }
  raiseFileLimit(options.sessions);

  asio::io_context io(options.threads);
  Run run(io, options);
  try {
    run.endpoints = tcp::resolver(io).resolve(options.host, options.port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot resolve %s:%s: %s\n", options.host.c_str(), options.port.c_str(),
                 e.what());
    return 1;
  }
  run.hostHeader = options.host + ":" + options.port;

  for (int i = 0; i < options.sessions; ++i) run.sessions.push_back(std::make_unique<Session>(run));
  run.openStart = Clock::now();
  // Opening them all at once also measures how the server copes with a rush;
  // a limit opens them more like browsers arriving one after another.
  int parallel = options.openParallel > 0 ? options.openParallel : options.sessions;
  for (int i = 0; i < std::min(parallel, options.sessions); ++i) run.openNext();
  // Sessions the server never opens must not hold the run open either.
  asio::steady_timer openDeadline(io, std::chrono::seconds(options.openTimeout));
  openDeadline.async_wait([&run](boost::system::error_code) {
    if (!run.allSettled) run.io.stop();
  });

  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < options.threads; ++i) threads.emplace_back([&io] { io.run(); });
  }  // joins

  Errors errors;
  std::uint64_t connects = 0;
  int controls = 0;
  int lastBadStatus = 0;
  std::vector<std::uint32_t> latencies;
  for (const auto& s : run.sessions) {
    errors.add(s->errors);
    connects += s->connects;
    if (s->isOpen()) controls = s->controls();
    if (s->lastBadStatus) lastBadStatus = s->lastBadStatus;
  }
  int opened = run.opened;
  errors.open += static_cast<std::uint64_t>(options.sessions - run.settled);  // open timed out
  double openSeconds =
      run.allSettled ? std::chrono::duration<double>(run.openEnd - run.openStart).count() : 0;

  if (options.openOnly) {
    std::printf("opened %d\n", opened);
    std::printf("controls %d\nopen seconds %.2f\n", controls, openSeconds);
    std::fflush(stdout);
    if (errors.total() > 0)
      std::fprintf(stderr, "%llu sessions did not open (last status %d)\n",
                   static_cast<unsigned long long>(errors.total()), lastBadStatus);
    waitForStdinOrTime(options.hold);
    return opened == options.sessions ? 0 : 1;
  }

  for (const auto& s : run.sessions) {
    if (run.allSettled && s->isOpen() && !s->done) ++errors.unfinished;
    latencies.insert(latencies.end(), s->latenciesUs.begin(), s->latenciesUs.end());
  }
  std::sort(latencies.begin(), latencies.end());

  std::printf(
      "POST /ov/event (click) on http://%s, %d sessions, %d client threads, %d s after %d s "
      "warm-up\n",
      run.hostHeader.c_str(), options.sessions, options.threads, options.seconds, options.warmup);
  std::printf("sessions    %d opened in %.2f s, %d controls each\n", opened, openSeconds, controls);
  std::printf("requests    %zu\n", latencies.size());
  std::printf("errors      %llu\n", static_cast<unsigned long long>(errors.total()));
  if (errors.total() > 0)
    std::printf(
        "  open %llu  connect %llu  io %llu  framing %llu  status %llu (last %d)  content %llu  "
        "unfinished %llu\n",
        static_cast<unsigned long long>(errors.open),
        static_cast<unsigned long long>(errors.connect), static_cast<unsigned long long>(errors.io),
        static_cast<unsigned long long>(errors.framing),
        static_cast<unsigned long long>(errors.status), lastBadStatus,
        static_cast<unsigned long long>(errors.content),
        static_cast<unsigned long long>(errors.unfinished));
  std::printf("connects    %llu\n", static_cast<unsigned long long>(connects));
  std::printf("requests/s  %.0f\n", static_cast<double>(latencies.size()) / options.seconds);
  std::printf("latency us  p50 %u  p99 %u  max %u\n", percentile(latencies, 0.50),
              percentile(latencies, 0.99), latencies.empty() ? 0u : latencies.back());
  if (options.pid > 0) {
    if (run.serverCpuStart >= 0 && run.serverCpuEnd >= 0 && !latencies.empty()) {
      const double cpu = run.serverCpuEnd - run.serverCpuStart;
      std::printf("server cpu  %.2f s, %.2f us per event\n", cpu,
                  cpu * 1e6 / static_cast<double>(latencies.size()));
    } else {
      std::printf("server cpu  not read\n");
    }
  }
  return latencies.empty() || errors.total() > 0 ? 1 : 0;
}
