// What a flood over the addresses' cap of connections costs the server per
// connection it accepts, in system calls.
//
// Starts the application (ov_bench_app) with a cap of CAP connections per
// address. ADDRESSES loopback addresses (127.77.x.y) each keep PER-ADDRESS
// connections to it: each asks a small file and reads only the status line.
// One let in keeps its connection HOLD s, its answer unread, and resets it;
// one turned away (503) closes; either opens again 0.5-1 s later. After
// WARMUP s, `perf stat` counts the server's system calls for SECONDS s: all of
// them, those of the kinds the edge makes, and the accepts that took a
// connection; each per connection accepted, and the total once more without
// the idle I/O threads' waits and yields. See bench/README.md.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it
#include <vector>

#include <boost/asio.hpp>

#include "bench/HttpAnswer.h"
#include "bench/ServerProcess.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using bench::parseNumber;

struct Options {
  std::string server, files;  // the application to start and its shipped files
  std::string serverCpus, clientCpus;
  std::string perf = "perf";
  std::string path = "/files/js/ov-runtime.css";
  int port = 18078;
  int addresses = 64;
  int perAddress = 200;
  int cap = 160;
  int hold = 4;
  int seconds = 10;
  int warmup = 5;
  int threads = 2;
};

bool parseOptions(int argc, char** argv, Options& o) {
  const std::map<std::string_view, int*> numbers = {
      {"--port", &o.port},     {"--addresses", &o.addresses}, {"--per-address", &o.perAddress},
      {"--cap", &o.cap},       {"--hold", &o.hold},           {"--seconds", &o.seconds},
      {"--warmup", &o.warmup}, {"--threads", &o.threads}};
  const std::map<std::string_view, std::string*> texts = {
      {"--server", &o.server},          {"--files", &o.files}, {"--server-cpus", &o.serverCpus},
      {"--client-cpus", &o.clientCpus}, {"--perf", &o.perf},   {"--path", &o.path}};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view arg = argv[i];
    if (auto text = texts.find(arg); text != texts.end()) {
      *text->second = argv[i + 1];
      continue;
    }
    auto number = parseNumber(argv[i + 1]);
    auto into = numbers.find(arg);
    if (into == numbers.end() || !number || *number < 0 || *number > 1'000'000) return false;
    *into->second = static_cast<int>(*number);
  }
  return argc % 2 == 1 && !o.server.empty() && !o.files.empty() && o.port > 0 && o.port < 65536 &&
         o.addresses > 0 && o.addresses <= 250 * 250 && o.perAddress > 0 && o.seconds > 0 &&
         o.threads > 0 && !o.path.empty() && o.path.front() == '/';
}

// What the flood's connections met.
struct Counts {
  long long connects = 0;
  long long letIn = 0;
  long long turnedAway = 0;
  long long other = 0;   // answered with another status
  long long failed = 0;  // a connect or a read that failed

  Counts operator-(const Counts& before) const {
    return {connects - before.connects, letIn - before.letIn, turnedAway - before.turnedAway,
            other - before.other, failed - before.failed};
  }
};

// The same, counted as they go.
struct Tally {
  std::atomic<long long> connects{0};
  std::atomic<long long> letIn{0};
  std::atomic<long long> turnedAway{0};
  std::atomic<long long> other{0};
  std::atomic<long long> failed{0};

  Counts now() const { return {connects, letIn, turnedAway, other, failed}; }
};

struct Flood {
  tcp::endpoint server;
  std::string request;
  std::chrono::seconds hold;
  Tally tally;
  std::atomic<bool> stopping{false};
};

// One of an address's connections, opened again each time it ends. Only one
// operation is outstanding at a time, so its handlers never run at once.
class Slot {
 public:
  Slot(Flood& flood, asio::io_context& io, asio::ip::address_v4 local, unsigned seed)
      : flood_(flood), local_(local), socket_(io), timer_(io), random_(seed) {}

  void connect() {
    if (flood_.stopping) return;
    boost::system::error_code ec;
    socket_.open(tcp::v4(), ec);
    if (!ec) socket_.bind({local_, 0}, ec);
    if (ec) return again(flood_.tally.failed);
    socket_.async_connect(flood_.server, [this](boost::system::error_code ec) {
      if (ec) return again(flood_.tally.failed);
      ++flood_.tally.connects;
      asio::async_write(socket_, asio::buffer(flood_.request),
                        [this](boost::system::error_code ec, std::size_t) {
                          if (ec) return again(flood_.tally.failed);
                          read_ = 0;
                          readStatus();
                        });
    });
  }

 private:
  // "HTTP/1.1 200": the status is all this client reads.
  static constexpr std::size_t kStatusBytes = 12;

  void readStatus() {
    socket_.async_read_some(asio::buffer(status_.data() + read_, kStatusBytes - read_),
                            [this](boost::system::error_code ec, std::size_t n) {
                              if (ec) return again(flood_.tally.failed);
                              read_ += n;
                              if (read_ < kStatusBytes) return readStatus();
                              std::string_view status(status_.data() + 9, 3);
                              if (status == "503") return again(flood_.tally.turnedAway);
                              if (status != "200") return again(flood_.tally.other);
                              ++flood_.tally.letIn;
                              timer_.expires_after(flood_.hold);
                              timer_.async_wait([this](boost::system::error_code) {
                                boost::system::error_code ignored;
                                socket_.set_option(asio::socket_base::linger(true, 0), ignored);
                                closeAndWait();
                              });
                            });
  }

  // Counts how it ended, closes, and opens again after a while.
  void again(std::atomic<long long>& outcome) {
    ++outcome;
    closeAndWait();
  }

  void closeAndWait() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    timer_.expires_after(std::chrono::milliseconds(500 + random_() % 500));
    timer_.async_wait([this](boost::system::error_code) { connect(); });
  }

  Flood& flood_;
  asio::ip::address_v4 local_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::minstd_rand random_;
  std::array<char, kStatusBytes> status_{};
  std::size_t read_ = 0;
};

// The kinds of system call the server's edge makes for a connection.
constexpr std::string_view kKinds[] = {
    "accept4",         "epoll_ctl",   "setsockopt", "sendto",     "sendmsg",
    "recvfrom",        "recvmsg",     "shutdown",   "close",      "epoll_wait",
    "epoll_pwait",     "read",        "write",      "futex",      "ioctl",
    "timerfd_settime", "sched_yield", "readlink",   "newfstatat", "openat"};

// Counts the system calls of process `pid` for `seconds` with perf: each
// event's count by its name ("accepted" for the accepts that took a
// connection, "all" for the total); empty when perf failed.
std::map<std::string, long long> countSystemCalls(const std::string& perf, int pid, int seconds) {
  char pattern[] = "/tmp/orventaplisto-turnaway-perf.XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) return {};
  close(fd);
  std::vector<std::string> args = {perf,       "stat",
                                   "-x",       ",",
                                   "-o",       pattern,
                                   "-p",       std::to_string(pid),
                                   "-e",       "raw_syscalls:sys_enter",
                                   "-e",       "syscalls:sys_exit_accept4",
                                   "--filter", "ret >= 0"};
  for (auto kind : kKinds) {
    args.push_back("-e");
    args.push_back("syscalls:sys_enter_" + std::string(kind));
  }
  args.insert(args.end(), {"--", "sleep", std::to_string(seconds)});
  const pid_t child = fork();
  if (child == 0) {
    // The flood's sockets stay the flood's: a copy held here would keep
    // them open after the flood closed them.
    close_range(3, ~0U, 0);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::filesystem::remove(pattern);
    return {};
  }
  // Lines of "count,unit,event,...".
  std::map<std::string, long long> counts;
  std::ifstream output(pattern);
  for (std::string line; std::getline(output, line);) {
    const auto first = line.find(',');
    const auto second = first == std::string::npos ? first : line.find(',', first + 1);
    const auto third = second == std::string::npos ? second : line.find(',', second + 1);
    if (line.empty() || line.front() == '#' || third == std::string::npos) continue;
    const auto count = parseNumber(std::string_view(line).substr(0, first));
    std::string event = line.substr(second + 1, third - second - 1);
    if (event == "raw_syscalls:sys_enter")
      event = "all";
    else if (event == "syscalls:sys_exit_accept4")
      event = "accepted";
    else if (event.starts_with("syscalls:sys_enter_"))
      event.erase(0, std::string_view("syscalls:sys_enter_").size());
    counts[event] = count.value_or(0);
  }
  std::filesystem::remove(pattern);
  return counts;
}

void raiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: %s --server APP --files SHIPPED_FILES [--addresses 64] [--per-address 200]\n"
        "          [--cap 160] [--hold 4] [--seconds 10] [--warmup 5] [--port 18078]\n"
        "          [--path /files/js/ov-runtime.css] [--server-cpus 0,1]\n"
        "          [--client-cpus 2,3] [--threads 2] [--perf perf]\n",
        argv[0]);
    return 2;
  }
  raiseFileLimit();
  bench::pinTo(o.clientCpus);
  char pattern[] = "/tmp/orventaplisto-turnaway.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path work = pattern;
  setenv("OV_BENCH_MAX_CONNECTIONS_PER_ADDRESS", std::to_string(o.cap).c_str(), 1);
  bench::ServerProcess server(o.server, o.files, work / "home", o.port, o.serverCpus);
  if (!server.waitListening(std::chrono::seconds(30))) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }

  Flood flood;
  flood.server = {asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(o.port)};
  flood.request = "GET " + o.path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(o.port) +
                  "\r\nUser-Agent: turn_away\r\n\r\n";
  flood.hold = std::chrono::seconds(o.hold);
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  for (int t = 0; t < o.threads; ++t) contexts.push_back(std::make_unique<asio::io_context>(1));
  std::vector<std::unique_ptr<Slot>> slots;
  for (int a = 0; a < o.addresses; ++a) {
    const auto local = asio::ip::make_address_v4("127.77." + std::to_string(a / 250) + "." +
                                                 std::to_string(a % 250 + 1));
    for (int c = 0; c < o.perAddress; ++c) {
      auto& io = *contexts[slots.size() % contexts.size()];
      slots.push_back(
          std::make_unique<Slot>(flood, io, local, static_cast<unsigned>(slots.size() + 1)));
      slots.back()->connect();
    }
  }
  std::vector<std::jthread> threads;
  for (auto& io : contexts) threads.emplace_back([&io] { io->run(); });

  const double loadBefore = loadAverage();
  std::this_thread::sleep_for(std::chrono::seconds(o.warmup));
  const Counts before = flood.tally.now();
  const auto counts = countSystemCalls(o.perf, server.pid(), o.seconds);
  const Counts met = flood.tally.now() - before;
  flood.stopping = true;
  for (auto& io : contexts) io->stop();
  threads.clear();  // joins
  slots.clear();
  const bool stopped = server.stop();
  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);

  std::printf(
      "flood        %d addresses x %d connections, %d let in per address, GET %s, "
      "held %d s\n",
      o.addresses, o.perAddress, o.cap, o.path.c_str(), o.hold);
  std::printf("window       %d s after %d s; load average %.1f at the start, %.1f at the end\n",
              o.seconds, o.warmup, loadBefore, loadAverage());
  const long long answered = met.letIn + met.turnedAway + met.other;
  std::printf(
      "client       %lld connects, %lld let in, %lld turned away (%.1f%%), %lld other answers, "
      "%lld failed\n",
      met.connects, met.letIn, met.turnedAway,
      answered ? 100.0 * static_cast<double>(met.turnedAway) / answered : 0.0, met.other,
      met.failed);
  const auto accepted = counts.find("accepted");
  if (accepted == counts.end() || accepted->second <= 0) {
    std::fprintf(stderr, "perf counted nothing (is it installed and allowed to trace?)\n");
    return 1;
  }
  const auto perAccepted = [&](long long n) {
    return static_cast<double>(n) / static_cast<double>(accepted->second);
  };
  const long long all = counts.count("all") ? counts.at("all") : 0;
  std::printf("server       %lld connections accepted, %lld system calls: %.2f per connection\n",
              accepted->second, all, perAccepted(all));
  long long listed = 0;
  std::printf("per accepted");
  for (auto kind : kKinds) {
    const auto it = counts.find(std::string(kind));
    if (it == counts.end() || it->second == 0) continue;
    listed += it->second;
    std::printf(" %s %.2f,", it->first.c_str(), perAccepted(it->second));
  }
  std::printf(" others %.2f\n", perAccepted(all - listed));
  // Idle I/O threads wait and yield as often as the machine lets them: that
  // moves with the load, not with the connections.
  long long waiting = 0;
  for (const char* kind : {"epoll_wait", "epoll_pwait", "sched_yield"})
    if (counts.count(kind)) waiting += counts.at(kind);
  std::printf("without waits %.2f per connection (epoll_wait and sched_yield left out)\n",
              perAccepted(all - waiting));
  if (!stopped) std::fprintf(stderr, "the server did not stop cleanly\n");
  return stopped ? 0 : 1;
}
