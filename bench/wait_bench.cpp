// Sessions whose handlers wait, against the same server's answers when
// nothing waits.
//
// --dialogs N: N sessions each click "Ask" and leave the question open, so
// N handlers wait for an answer at once. Prints the server's memory per
// waiting session and its thread count, the time to a new page while they
// wait (against the same before), then answers every question and counts
// the handlers that went on to the end.
//
// --slow N: N sessions click "Slow" again and again (a handler off the CPU
// for a second, like a slow database); meanwhile another session's clicks
// are timed against the same clicks on the idle server.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it
#include <vector>

#include <boost/asio.hpp>

#include "bench/HttpAnswer.h"
#include "bench/Percentile.h"
#include "bench/ServerProcess.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using bench::numberAfter;
using bench::parseNumber;

// Settings from the command line; port stays as text because the resolver and the Host header take
// it that way, and serverPid is filled in by main once the server listens, for serverStatus to
// read.
struct Options {
  std::string server, files;  // the application to start and its shipped files
  std::string serverCpus, clientCpus;
  std::string host = "127.0.0.1";
  std::string port = "18077";
  int serverPid = 0;
  int dialogs = 0;
  int slow = 0;
  int threads = 8;
  int probes = 100;
};

// Reads flags in pairs, each with its value; an unknown flag, or a numeric flag whose value is not
// a number, makes the whole command line invalid.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view arg = argv[i];
    std::string value = argv[i + 1];
    auto number = parseNumber(value);
    if (arg == "--server")
      o.server = value;
    else if (arg == "--files")
      o.files = value;
    else if (arg == "--server-cpus")
      o.serverCpus = value;
    else if (arg == "--client-cpus")
      o.clientCpus = value;
    else if (arg == "--port" && number)
      o.port = value;
    else if (arg == "--dialogs" && number)
      o.dialogs = static_cast<int>(*number);
    else if (arg == "--slow" && number)
      o.slow = static_cast<int>(*number);
    else if (arg == "--threads" && number && *number > 0)
      o.threads = static_cast<int>(*number);
    else if (arg == "--probes" && number && *number > 0)
      o.probes = static_cast<int>(*number);
    else
      return false;
  }
  // An odd argc means no flag was left without its value, and exactly one mode may be chosen:
  // --dialogs 50 alone passes, --dialogs 50 --slow 3 fails.
  return argc % 2 == 1 && !o.server.empty() && !o.files.empty() && (o.dialogs > 0) != (o.slow > 0);
}

// One keep-alive connection, used by one thread at a time.
class Connection {
 public:
  // The endpoints are held by reference, so the resolver results must outlive the connection;
  // main's results do.
  Connection(asio::io_context& io, const tcp::resolver::results_type& endpoints)
      : socket_(io), endpoints_(endpoints) {}

  // Sends a request and reads its whole answer; nullopt when it failed.
  std::optional<bench::ResponseReader> exchange(const std::string& request) {
    // Two attempts: a kept-alive socket the server has since closed fails on write or read, so the
    // socket is closed and the second attempt connects anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
      boost::system::error_code ec;
      if (!socket_.is_open()) {
        asio::connect(socket_, endpoints_, ec);
        if (ec) return std::nullopt;
        // Disables Nagle's delay so a small request goes out at once instead of waiting to be
        // merged with more data.
        socket_.set_option(tcp::no_delay(true), ec);
      }
      asio::write(socket_, asio::buffer(request), ec);
      bench::ResponseReader reader;
      reader.reset();
      auto result = bench::ResponseReader::Result::More;
      // Reads until the reader has a whole answer, finds it bad, or the socket errs.
      while (!ec && result == bench::ResponseReader::Result::More) {
        std::size_t n = socket_.read_some(asio::buffer(buffer_), ec);
        if (!ec) result = reader.feed(buffer_.data(), n);
      }
      if (!ec && result == bench::ResponseReader::Result::Done) {
        // The server said it closes: closing here makes the next exchange reconnect instead of
        // writing to a dead socket.
        if (reader.close) socket_.close(ec);
        return reader;
      }
      socket_.close(ec);  // a kept-alive connection the server closed: once more
      // A malformed answer would come back the same way, so only socket errors get the second
      // attempt.
      if (result == bench::ResponseReader::Result::Bad) return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  tcp::socket socket_;
  const tcp::resolver::results_type& endpoints_;
  // Reused for every read; each read_some takes at most 64 KiB.
  std::array<char, 64 * 1024> buffer_;
};

// The id of the control named `name` in a batch text: create entries read
// {"id":N,"cls":...,"props":{"name":"..."}.
int idOf(std::string_view text, std::string_view name) {
  // The name must be the first property for this key to match; 0 is the not-found id that open
  // checks for.
  std::string key = "\"props\":{\"name\":\"" + std::string(name) + "\"";
  auto at = text.find(key);
  if (at == std::string_view::npos) return 0;
  // Searching back from the name finds the nearest entry start before it, which is the entry that
  // owns the name.
  auto entry = text.rfind("{\"id\":", at);
  auto id = entry == std::string_view::npos ? std::nullopt : numberAfter(text, "{\"id\":", entry);
  return id ? static_cast<int>(*id) : 0;
}

// A browser's session.
struct Browser {
  // seq is the last batch number seen and goes back with each event; the four ids are control ids,
  // 0 when not found.
  std::string cookie, sessionId;
  long long seq = 0;
  int click = 0, ask = 0, slow = 0, yes = 0;
};

// host is "host:port", as the Host header carries it.
struct Client {
  const Options& options;
  std::string host;

  std::string pageRequest() const {
    return "GET / HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: wait_bench\r\n\r\n";
  }
  std::string eventRequest(const Browser& b, int id) const {
    std::string body = "{\"seq\":" + std::to_string(b.seq) +
                       ",\"events\":[{\"id\":" + std::to_string(id) +
                       ",\"name\":\"click\",\"params\":{}}]}";
    return "POST /ov/event HTTP/1.1\r\nHost: " + host + "\r\nCookie: ov_browser=" + b.cookie +
           "\r\nX-OV-Session: " + b.sessionId +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  }

  std::optional<Browser> open(Connection& c) const {
    auto answer = c.exchange(pageRequest());
    if (!answer || answer->status != 200 || answer->browserCookie.empty()) return std::nullopt;
    const std::string& html = answer->body;
    Browser b;
    b.cookie = answer->browserCookie;
    constexpr std::string_view kSession = "\"session\":\"";
    auto at = html.find(kSession);
    if (at == std::string::npos) return std::nullopt;
    // The session id is taken as the 32 characters after the key.
    b.sessionId = html.substr(at + kSession.size(), 32);
    // The page's first batch number; 0 when the page has none.
    auto seq = numberAfter(html, "\"batch\":{\"seq\":");
    b.seq = seq ? *seq : 0;
    b.click = idOf(html, "btnClick");
    b.ask = idOf(html, "btnAsk");
    b.slow = idOf(html, "btnSlow");
    // Every Browser returned has all three button ids.
    if (!b.click || !b.ask || !b.slow) return std::nullopt;
    return b;
  }

  // Posts a click; returns the answer's text, nullopt on failure.
  std::optional<std::string> click(Connection& c, Browser& b, int id) const {
    auto answer = c.exchange(eventRequest(b, id));
    if (!answer || answer->status != 200) return std::nullopt;
    // The last seq in the answer is the newest batch; storing it lets the next event carry it.
    if (auto at = answer->body.rfind("{\"seq\":"); at != std::string::npos)
      if (auto seq = numberAfter(answer->body, "{\"seq\":", at)) b.seq = *seq;
    return std::move(answer->body);
  }
};

// Reads a "Field:   value" line of /proc/PID/status; stoll skips the spaces and stops before any "
// kB", so VmRSS comes back in kB; -1 when the field is absent.
long long serverStatus(int pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(std::string(field) + ":", 0) == 0) {
      auto value = line.substr(field.size() + 1);
      return std::stoll(value);
    }
  return -1;
}

// Times in whole microseconds, reported in milliseconds; sort must run before p or max, since max
// reads the last element.
struct Figures {
  std::vector<std::uint32_t> us;
  void add(Clock::duration d) {
    us.push_back(static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
  }
  void sort() { std::sort(us.begin(), us.end()); }
  double p(double q) const { return percentile(us, q) / 1000.0; }
  double max() const { return us.empty() ? 0 : us.back() / 1000.0; }
};

// Times `count` new pages one after another.
Figures timePages(const Client& client, Connection& c, int count, int& failed) {
  // Each open starts a new session; a failed open is counted but its time is still recorded.
  Figures f;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    if (!client.open(c)) ++failed;
    f.add(Clock::now() - start);
  }
  f.sort();
  return f;
}

// Runs body(index, connection) for indexes [0, n) on the client's threads.
template <class Body>
void onThreads(asio::io_context& io, const tcp::resolver::results_type& endpoints, int threads,
               int n, Body body) {
  // Threads take indexes from a shared counter, each with its own connection; the jthreads join
  // when pool goes out of scope, so onThreads returns only after all n bodies ran.
  std::atomic<int> next{0};
  std::vector<std::jthread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      Connection c(io, endpoints);
      // With 3 threads and n = 5, the indexes 0 to 4 are each handed out once, to whichever thread
      // asks first.
      for (int i = next++; i < n; i = next++) body(i, c);
    });
}

int dialogs(const Options& o, const Client& client, asio::io_context& io,
            const tcp::resolver::results_type& endpoints) {
  Connection probe(io, endpoints);
  int failed = 0;
  // Warm: the first sessions parse the definitions and start the workers.
  timePages(client, probe, 20, failed);
  Figures pagesBefore = timePages(client, probe, o.probes, failed);
  // Baseline memory, taken after warming so that start-up costs do not count per session.
  long long rssBefore = serverStatus(o.serverPid, "VmRSS");

  std::vector<Browser> browsers(static_cast<std::size_t>(o.dialogs));
  std::atomic<int> waiting{0}, openFailed{0};
  auto openStart = Clock::now();
  onThreads(io, endpoints, o.threads, o.dialogs, [&](int i, Connection& c) {
    auto b = client.open(c);
    if (!b) {
      ++openFailed;
      return;
    }
    // The answer to Ask is the batch that shows the question; finding btnYes in it marks the
    // session as waiting.
    auto shown = client.click(c, *b, b->ask);
    b->yes = shown ? idOf(*shown, "btnYes") : 0;
    if (b->yes)
      ++waiting;
    else
      ++openFailed;
    // Stored even when asking failed, with yes 0, so the answering pass skips it; each index is
    // written by one thread only.
    browsers[static_cast<std::size_t>(i)] = std::move(*b);
  });
  double openSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();
  std::this_thread::sleep_for(std::chrono::seconds(2));  // let the server settle
  // Memory and threads are read while every question is still open.
  long long rssWaiting = serverStatus(o.serverPid, "VmRSS");
  long long threadsWaiting = serverStatus(o.serverPid, "Threads");
  Figures pagesDuring = timePages(client, probe, o.probes, failed);

  std::atomic<int> answered{0}, wrong{0};
  // Answers each open question; the handler's final answer text shows it went on to the end.
  onThreads(io, endpoints, o.threads, o.dialogs, [&](int i, Connection& c) {
    Browser& b = browsers[static_cast<std::size_t>(i)];
    if (!b.yes) return;
    auto answer = client.click(c, b, b.yes);
    if (answer && answer->find("\"answer yes\"") != std::string::npos)
      ++answered;
    else
      ++wrong;
  });

  // The growth in kB shared out over waiting sessions: 20000 kB before and 60000 kB with 200
  // waiting gives 200 kB each.
  double perSession = waiting > 0 ? static_cast<double>(rssWaiting - rssBefore) / waiting : 0;
  std::printf("dialogs waiting  %d of %d (%d failed to open or ask), opened in %.1f s\n",
              waiting.load(), o.dialogs, openFailed.load(), openSeconds);
  std::printf(
      "server VmRSS     %lld KB before, %lld KB with the dialogs waiting: %.1f KB per waiting "
      "session (goal under 300 KB)\n",
      rssBefore, rssWaiting, perSession);
  std::printf("server threads   %lld while they wait\n", threadsWaiting);
  std::printf(
      "new page ms      before p50 %.2f p99 %.2f max %.2f; while waiting p50 %.2f p99 %.2f max "
      "%.2f (goal under 100 ms)\n",
      pagesBefore.p(0.5), pagesBefore.p(0.99), pagesBefore.max(), pagesDuring.p(0.5),
      pagesDuring.p(0.99), pagesDuring.max());
  std::printf("new page ratio   p50 %.2f of the idle server's\n",
              pagesDuring.p(0.5) / std::max(0.001, pagesBefore.p(0.5)));
  std::printf("answered after   %d of %d went on to the end (%d wrong)\n", answered.load(),
              waiting.load(), wrong.load());
  // Passes only if every page opened, every dialog was answered and no page took 100 ms while they
  // waited.
  bool ok = failed == 0 && openFailed == 0 && answered == o.dialogs && pagesDuring.max() < 100;
  return ok ? 0 : 1;
}

int slowHandlers(const Options& o, const Client& client, asio::io_context& io,
                 const tcp::resolver::results_type& endpoints) {
  Connection probeConnection(io, endpoints);
  auto probe = client.open(probeConnection);
  if (!probe) {
    std::fprintf(stderr, "the probe session did not open\n");
    return 1;
  }
  // A failed click is recorded as UINT32_MAX, so it sorts to the top and shows in max; the 5 ms
  // pause spaces the clicks.
  auto timeClicks = [&](int count) {
    Figures f;
    for (int i = 0; i < count; ++i) {
      auto start = Clock::now();
      auto answer = client.click(probeConnection, *probe, probe->click);
      f.add(Clock::now() - start);
      if (!answer) f.us.back() = UINT32_MAX;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    f.sort();
    return f;
  };
  // Warming clicks; their times are discarded.
  timeClicks(20);
  Figures idle = timeClicks(o.probes);

  std::atomic<bool> stop{false};
  std::atomic<int> slowDone{0}, slowFailed{0};
  std::vector<std::jthread> slow;
  for (int i = 0; i < o.slow; ++i)
    slow.emplace_back([&] {
      Connection c(io, endpoints);
      auto b = client.open(c);
      if (!b) {
        ++slowFailed;
        return;
      }
      while (!stop) {
        auto answer = client.click(c, *b, b->slow);
        if (answer && answer->find("\"slow ") != std::string::npos)
          ++slowDone;
        else
          ++slowFailed;
      }
    });
  // Gives the slow handlers time to be running before the thread count and the loaded timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  long long threads = serverStatus(o.serverPid, "Threads");
  Figures loaded = timeClicks(o.probes);
  stop = true;
  // Setting stop first lets each thread leave its loop after its current click.
  slow.clear();  // joins: each ends after its handler's second

  std::printf(
      "slow sessions    %d, each in a 1 s handler; %d slow answers, %d failed; %lld server "
      "threads\n",
      o.slow, slowDone.load(), slowFailed.load(), threads);
  std::printf(
      "other session ms idle p50 %.3f p99 %.3f max %.3f; beside the slow ones p50 %.3f p99 %.3f "
      "max %.3f\n",
      idle.p(0.5), idle.p(0.99), idle.max(), loaded.p(0.5), loaded.p(0.99), loaded.max());
  double ratio = loaded.p(0.5) / std::max(0.001, idle.p(0.5));
  std::printf("ratio            p50 %.2f, p99 %.2f of the idle time (goal at most 2)\n", ratio,
              loaded.p(0.99) / std::max(0.001, idle.p(0.99)));
  // A failed probe click, recorded as UINT32_MAX, also exceeds the 1000 ms limit and fails the
  // run.
  return slowFailed == 0 && loaded.max() < 1000 ? 0 : 1;
}

// Raises the open-file limit to its ceiling, since the slow mode opens one connection per slow
// session.
void raiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --server APP --files SHIPPED_FILES (--dialogs N | --slow N)\n"
                 "          [--port 18077] [--server-cpus 0,1] [--client-cpus 2,3] [--threads 8]\n"
                 "          [--probes 100]\n",
                 argv[0]);
    return 2;
  }
  raiseFileLimit();
  bench::pinTo(options.clientCpus);
  char pattern[] = "/tmp/orventaplisto-wait.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::filesystem::path work = pattern;
  // The port text was checked as a number by parseOptions, or is the default, so the dereference
  // has a value.
  bench::ServerProcess server(options.server, options.files, work / "home",
                              static_cast<int>(*parseNumber(options.port)), options.serverCpus);
  if (!server.waitListening(std::chrono::seconds(30))) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  // Must be set before either mode reads the server's status file.
  options.serverPid = server.pid();
  asio::io_context io;
  tcp::resolver::results_type endpoints;
  try {
    // Resolved once; every Connection keeps a reference to these results.
    endpoints = tcp::resolver(io).resolve(options.host, options.port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot resolve %s: %s\n", options.host.c_str(), e.what());
    return 1;
  }
  Client client{options, options.host + ":" + options.port};
  int status = options.dialogs > 0 ? dialogs(options, client, io, endpoints)
                                   : slowHandlers(options, client, io, endpoints);
  // A server that does not stop cleanly fails the run even when the mode passed.
  if (!server.stop()) {
    std::fprintf(stderr, "the server did not stop cleanly\n");
    status = 1;
  }
  std::error_code ignored;
  // Removes the temporary home; errors are ignored because the results are already printed.
  std::filesystem::remove_all(work, ignored);
  return status;
}
