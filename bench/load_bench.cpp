// Load and attack figures of the server's limits, against a running server
// on loopback whose process id is given (its memory and CPU time are read
// from /proc):
//
//   soak   live sessions that keep their heartbeat, plus a flood of page
//          loads that never come back; memory and answers each minute, then
//          whether the abandoned sessions ended at their time-out
//   posts  60 MB posts to the event path, without and with a session
//   idle   idle sockets past the descriptor limit: CPU meanwhile, and how
//          soon a waiting client is served once sockets close
//
// Plain blocking sockets: every request is one connection ("Connection:
// close"), so the figures measure the server, not a client library.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Settings for all three modes, filled by parse from "--name value" pairs; only pid has no usable
// default, since parse refuses a pid of 0.
struct Options {
  std::string mode;
  int port = 18076;
  // Process whose /proc entries rssKb and cpuSeconds read; it is not checked to be the process
  // listening on port.
  int pid = 0;
  // soak
  int live = 1000;
  // Turned into 1.0 / flood seconds between loads, so parse keeps it at least 1; 100 gives one
  // page load every 10 ms.
  int flood = 100;  // page loads a second
  int minutes = 10;
  // Live page i comes from 10.1.0.(i % addresses + 1), so 1000 sessions over 8 addresses give 125
  // per address; parse keeps it at least 1 so the modulo is defined.
  int addresses = 8;        // client addresses of the live sessions
  // The flood cycles floodAddress(n % floodAddresses); kept at least 1 for the same modulo.
  int floodAddresses = 20;  // client addresses of the flood
  // Only printed and used to wait timeout + 15 seconds before probing; nothing here sets the
  // server's time-out.
  int timeout = 60;         // the server's session time-out, seconds
  int probe = 1000;         // pages opened after the flood to see that places came back
  // posts
  int count = 20;
  // posts widens this to long long before multiplying by 1024 * 1024, so 60 declares 62,914,560
  // bytes without int overflow.
  int megabytes = 60;
  // idle
  int sockets = 1100;
  int idleSeconds = 10;
  // Taken from the front of the list once the probe has waited; the remaining sockets close only
  // at the end.
  int release = 200;  // idle sockets closed to make room
};

// ---- sockets ----

int connectTo(int port, int timeoutSeconds = 10) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // Receive and send time-outs bound every blocking call, so readAll ends after timeoutSeconds of
  // silence rather than hanging on a server that never answers.
  timeval tv{timeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL makes a peer that closed return an error instead of raising SIGPIPE in this
    // process; partial sends loop, and a zero or negative count counts as failure.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string readAll(int fd) {
  std::string out;
  char buf[16384];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Ends at the peer's close, an error or the receive time-out; every request says "Connection:
    // close", so the end of the stream is the end of the answer.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

int statusOf(std::string_view answer) {
  // Takes the three characters at offsets 9 to 11, so "HTTP/1.1 503 Busy" gives 503; anything
  // shorter than 12 bytes or not starting with "HTTP/" gives 0, which callers read as no answer.
  if (answer.size() < 12 || answer.substr(0, 5) != "HTTP/") return 0;
  return std::atoi(std::string(answer.substr(9, 3)).c_str());
}

// One request on a connection of its own; the whole answer, or "".
std::string roundTrip(int port, const std::string& request) {
  int fd = connectTo(port);
  if (fd < 0) return {};
  // A failed send skips the read, so the caller gets "" and statusOf then gives 0.
  std::string answer = sendAll(fd, request) ? readAll(fd) : std::string();
  ::close(fd);
  return answer;
}

// ---- the server process ----

long rssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double cpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The command name inside the parentheses may itself hold spaces or ')', so fields are counted
  // from the last ')'; close + 2 lands on the state field.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  // Skips state through cmajflt so the next two reads are user and system time in clock ticks,
  // turned into seconds by _SC_CLK_TCK.
  for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
  long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double mb(long kb) {
  return static_cast<double>(kb) / 1024.0;
}

// ---- sessions ----

struct Page {
  int status = 0;
  std::string session, cookie;
  // Heartbeat period in seconds from the page's boot data; stays 0 when the page was not a 200 or
  // had no "alive" value.
  int alive = 0;
};

// Text between the first `before` and the next `after`, or "" if either is missing;
// ("\"alive\":30,", "\"alive\":", ",") gives "30".
std::string between(std::string_view text, std::string_view before, std::string_view after) {
  size_t at = text.find(before);
  if (at == std::string_view::npos) return {};
  at += before.size();
  size_t end = text.find(after, at);
  return end == std::string_view::npos ? std::string() : std::string(text.substr(at, end - at));
}

Page openPage(int port, const std::string& address) {
  std::string answer =
      roundTrip(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Forwarded-For: " + address +
                          "\r\nConnection: close\r\n\r\n");
  Page page;
  page.status = statusOf(answer);
  if (page.status != 200) return page;
  // Scraped from the raw answer, headers included; a missing cookie or session stays empty, and
  // soak counts such a page as refused.
  page.cookie = between(answer, "Set-Cookie: ov_browser=", ";");
  page.session = between(answer, "{\"session\":\"", "\"");
  page.alive = std::atoi(between(answer, "\"alive\":", ",").c_str());
  return page;
}

int post(int port, const Page& page, std::string_view path, std::string_view body = "{}") {
  std::string request =
      "POST " + std::string(path) +
      " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-OV-Session: " + page.session +
      "\r\nCookie: ov_browser=" + page.cookie +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + std::string(body);
  return statusOf(roundTrip(port, request));
}

std::string floodAddress(int n) {
  return "10.2." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}

int soak(const Options& o) {
  std::vector<Page> live;
  int refused = 0;
  for (int i = 0; i < o.live; ++i) {
    Page p = openPage(o.port, "10.1.0." + std::to_string(i % o.addresses + 1));
    if (p.status == 200 && !p.session.empty() && p.alive > 0)
      live.push_back(std::move(p));
    else
      ++refused;
  }
  std::printf(
      "live sessions opened: %zu (refused %d), heartbeat every %d s, session time-out %d s\n",
      live.size(), refused, live.empty() ? 0 : live.front().alive, o.timeout);
  std::fflush(stdout);

  std::atomic<bool> stop{false};
  std::atomic<long> beatsOk{0}, beatsLost{0}, pagesOk{0}, pagesBusy{0}, pagesOther{0};
  // Heartbeats: each thread keeps a slice of the live sessions going.
  std::vector<std::thread> threads;
  const int beaters = 4;
  for (int t = 0; t < beaters; ++t)
    threads.emplace_back([&, t] {
      std::vector<Clock::time_point> due;
      // Thread t owns sessions t, t + 4, t + 8 and so on; due[k] belongs to the k-th of them, and
      // the beat loop below walks the same stride to keep k in step.
      for (size_t i = t; i < live.size(); i += beaters)
        due.push_back(Clock::now() +
                      milliseconds(1000LL * live[i].alive * static_cast<long long>(i) /
                                   std::max<size_t>(1, live.size())));
      while (!stop) {
        auto now = Clock::now();
        size_t k = 0;
        for (size_t i = t; i < live.size() && !stop; i += beaters, ++k) {
          if (due[k] > now) continue;
          (post(o.port, live[i], "/ov/alive") == 200 ? beatsOk : beatsLost)++;
          // The next beat is one period after this one whether or not the post succeeded.
          due[k] = now + seconds(live[i].alive);
        }
        // A 50 ms pass means beats can run up to that late, plus the time other posts in the slice
        // take.
        std::this_thread::sleep_for(milliseconds(50));
      }
    });
  // The flood: page loads that never come back.
  threads.emplace_back([&] {
    auto next = Clock::now();
    long n = 0;
    while (!stop) {
      // next advances by a fixed step rather than from now; after a slow load sleep_until returns
      // at once, so the thread catches up to the set rate.
      next += duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.flood));
      std::this_thread::sleep_until(next);
      // These pages never post afterwards, so each of their sessions is abandoned as soon as it is
      // made.
      int status = openPage(o.port, floodAddress(static_cast<int>(n++ % o.floodAddresses))).status;
      (status == 200 ? pagesOk : status == 503 ? pagesBusy : pagesOther)++;
    }
  });

  std::vector<long> perMinute;
  auto start = Clock::now();
  std::printf("%6s %8s %10s %10s %10s %10s %10s\n", "minute", "rss MB", "pages ok", "busy 503",
              "other", "beats ok", "beats lost");
  for (int minute = 1; minute <= o.minutes; ++minute) {
    // Sleeping until start plus whole minutes keeps the rows a minute apart however long printing
    // and sampling take.
    std::this_thread::sleep_until(start + std::chrono::minutes(minute));
    long rss = rssKb(o.pid);
    perMinute.push_back(rss);
    // exchange(0) reads and resets each counter, so each row shows only that minute's counts.
    std::printf("%6d %8.1f %10ld %10ld %10ld %10ld %10ld\n", minute, mb(rss), pagesOk.exchange(0),
                pagesBusy.exchange(0), pagesOther.exchange(0), beatsOk.exchange(0),
                beatsLost.exchange(0));
    std::fflush(stdout);
  }
  // The flood stops; the live sessions keep beating.
  stop = true;
  // stop ends the heartbeat threads as well as the flood; all are joined before new heartbeat
  // threads start below.
  for (auto& t : threads) t.join();
  threads.clear();
  // With 10 minutes this divides minute 10's RSS by minute 5's (perMinute[4]); a value near 1.00
  // means memory levelled off under the flood.
  if (perMinute.size() >= 2)
    std::printf("memory: last minute / minute %zu = %.2f\n", perMinute.size() / 2,
                static_cast<double>(perMinute.back()) /
                    static_cast<double>(perMinute[perMinute.size() / 2 - 1]));

  // Abandoned sessions end at their time-out (plus the reaper's round):
  // their places are free again for new pages.
  stop = false;
  // Heartbeat threads restart so the live sessions outlive the wait; they beat every session of
  // their slice about every 10 s, counting only failures.
  for (int t = 0; t < beaters; ++t)
    threads.emplace_back([&, t] {
      while (!stop) {
        for (size_t i = t; i < live.size() && !stop; i += beaters)
          if (post(o.port, live[i], "/ov/alive") != 200) ++beatsLost;
        // Ten one-second sleeps instead of one long one let stop end the thread within about a
        // second.
        for (int s = 0; s < 10 && !stop; ++s) std::this_thread::sleep_for(seconds(1));
      }
    });
  std::this_thread::sleep_for(seconds(o.timeout + 15));
  int served = 0;
  for (int i = 0; i < o.probe; ++i)
    if (openPage(o.port, "10.3." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1))
            .status == 200)
      ++served;
  stop = true;
  for (auto& t : threads) t.join();
  std::printf(
      "one time-out after the flood: %d of %d new pages served (%.2f); live sessions lost: %ld\n",
      served, o.probe, static_cast<double>(served) / o.probe, beatsLost.load());
  std::printf("rss at the end: %.1f MB\n", mb(rssKb(o.pid)));
  return 0;
}

// ---- posts ----

// Sends a head declaring `bytes` and then as much of the body as the server
// takes; returns the answer's status (0 when none came).
int bigPost(int port, const std::string& head, long long bytes) {
  int fd = connectTo(port, 30);
  if (fd < 0) return 0;
  if (!sendAll(fd, head)) {
    ::close(fd);
    return 0;
  }
  // One static 64 KiB block is reused for every write, so the declared body is sent without
  // holding it in memory.
  static const std::string chunk(64 * 1024, 'x');
  for (long long sent = 0; sent < bytes;) {
    size_t n = static_cast<size_t>(
        std::min<long long>(static_cast<long long>(chunk.size()), bytes - sent));
    // After a failed send the answer is still read, so a refusal the server wrote before closing
    // is still counted.
    if (!sendAll(fd, std::string_view(chunk).substr(0, n))) break;  // the server stopped reading
    sent += static_cast<long long>(n);
  }
  int status = statusOf(readAll(fd));
  ::close(fd);
  return status;
}

int posts(const Options& o) {
  Page page = openPage(o.port, "10.4.0.1");
  if (page.status != 200) {
    std::printf("no session: status %d\n", page.status);
    return 1;
  }
  long long bytes = static_cast<long long>(o.megabytes) * 1024 * 1024;
  long before = rssKb(o.pid);
  long peak = before;
  std::vector<int> statuses;
  auto start = Clock::now();
  for (int i = 0; i < o.count; ++i) {
    // Every other post names a live session: its event limit refuses it too.
    std::string session = i % 2 == 0 ? std::string(32, '0') : page.session;
    std::string head =
        "POST /ov/event HTTP/1.1\r\nHost: 127.0.0.1\r\nX-OV-Session: " + session +
        "\r\nCookie: ov_browser=" + page.cookie +
        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(bytes) +
        "\r\n\r\n";
    statuses.push_back(bigPost(o.port, head, bytes));
    // RSS is sampled only between posts, so peak is the highest of those samples, not the true
    // peak during a post.
    peak = std::max(peak, rssKb(o.pid));
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  long after = rssKb(o.pid);
  auto count = [&](int s) { return std::count(statuses.begin(), statuses.end(), s); };
  std::printf("%d posts of %d MB in %.2f s: 410 %ld, 413 %ld, other %ld\n", o.count, o.megabytes,
              elapsed, count(410), count(413),
              static_cast<long>(statuses.size()) - count(410) - count(413));
  std::printf("rss before %.1f MB, peak %.1f MB, after %.1f MB; after / before = %.2f\n",
              mb(before), mb(peak), mb(after),
              static_cast<double>(after) / static_cast<double>(before));
  // Exits 0 only when every post got 410 or 413; any other status, 0 for no answer included, exits
  // 1.
  return count(410) + count(413) == static_cast<long>(statuses.size()) ? 0 : 1;
}

// ---- idle sockets ----

int idle(const Options& o) {
  // This client needs more descriptors than the server gets.
  rlimit limit{};
  // Raises the soft descriptor limit to the hard one; a failure is ignored and the connect loop
  // below simply stops sooner.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  std::vector<int> fds;
  for (int i = 0; i < o.sockets; ++i) {
    int fd = connectTo(o.port);
    // The first failed connect ends the loop, so fds.size() can be below o.sockets and the printed
    // count is the real one.
    if (fd < 0) break;
    fds.push_back(fd);
  }
  std::printf("idle sockets open: %zu\n", fds.size());
  std::this_thread::sleep_for(seconds(2));
  double cpu0 = cpuSeconds(o.pid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(seconds(o.idleSeconds));
  // CPU seconds over wall seconds: 0.05 s used in 10 s gives 0.5% of one core.
  double cpu =
      (cpuSeconds(o.pid) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("server CPU over %d s with every descriptor taken: %.2f%% of one core\n",
              o.idleSeconds, 100.0 * cpu);

  // A client waiting behind them all is served once some close.
  int probe = connectTo(o.port, 20);
  if (probe < 0 ||
      !sendAll(probe, "GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")) {
    std::printf("the probe could not connect\n");
    return 1;
  }
  pollfd waiting{probe, POLLIN, 0};
  // Waits one second for readable data while every socket stays open, recording only whether an
  // answer came that early.
  bool answeredWhileFull = ::poll(&waiting, 1, 1000) > 0;
  // The clock starts before the closes, so ms covers the release and the whole answer up to the
  // server's close.
  auto released = Clock::now();
  for (int i = 0; i < o.release && i < static_cast<int>(fds.size()); ++i) ::close(fds[i]);
  int status = statusOf(readAll(probe));
  auto ms = duration_cast<milliseconds>(Clock::now() - released).count();
  ::close(probe);
  std::printf("probe answered while full: %s; after %d sockets closed: status %d in %lld ms\n",
              answeredWhileFull ? "yes" : "no", o.release, status, static_cast<long long>(ms));
  // Closes the sockets the release loop left open; when release is at least fds.size(), none
  // remain.
  for (size_t i = static_cast<size_t>(o.release); i < fds.size(); ++i) ::close(fds[i]);
  // "/nothing" is expected to answer 404; any other status, 0 included, fails the run.
  return status == 404 ? 0 : 1;
}

bool parse(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  o.mode = argv[1];
  // Options come in name-value pairs after the mode; a trailing name with no value is not read.
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    // atoi gives 0 for text that is not a number; only flood, addresses and flood-addresses are
    // raised to at least 1.
    int value = std::atoi(argv[i + 1]);
    if (name == "--port")
      o.port = value;
    else if (name == "--pid")
      o.pid = value;
    else if (name == "--live")
      o.live = value;
    else if (name == "--flood")
      o.flood = std::max(1, value);
    else if (name == "--minutes")
      o.minutes = value;
    else if (name == "--addresses")
      o.addresses = std::max(1, value);
    else if (name == "--flood-addresses")
      o.floodAddresses = std::max(1, value);
    else if (name == "--timeout")
      o.timeout = value;
    else if (name == "--probe")
      o.probe = value;
    else if (name == "--count")
      o.count = value;
    else if (name == "--megabytes")
      o.megabytes = value;
    else if (name == "--sockets")
      o.sockets = value;
    else if (name == "--seconds")
      o.idleSeconds = value;
    else if (name == "--release")
      o.release = value;
    else
      return false;
  }
  // Unknown names have already returned false; here pid must be positive and the mode one of the
  // three.
  return o.pid > 0 && (o.mode == "soak" || o.mode == "posts" || o.mode == "idle");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: load_bench soak|posts|idle --port N --pid SERVER_PID [options]\n"
                 "  soak:  --live 1000 --flood 100 --minutes 10 --timeout 60 --probe 1000\n"
                 "  posts: --count 20 --megabytes 60\n"
                 "  idle:  --sockets 1100 --seconds 10 --release 200\n");
    // Usage errors exit 2, apart from the 1 a failed run returns.
    return 2;
  }
  if (o.mode == "soak") return soak(o);
  if (o.mode == "posts") return posts(o);
  // Anything reaching here is idle, since parse accepts only the three modes.
  return idle(o);
}
