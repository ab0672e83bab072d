// Start to first page: starts the server on a fresh home folder, times it to
// the first page served, stops it, and again on the home it left (a
// restart). The floor is the same program started and ended at once
// (--help): loading it and its libraries, which no change of ours makes
// cheaper.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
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
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string server;  // a server that takes its port from OV_BENCH_PORT
  std::string files;   // the shipped files folder
  int port = 18076;
  int rounds = 10;
  std::string cpus;  // the server's and this client's, as taskset lists them
};

// Connects as soon as the port listens and reads the first page; the time
// from `start`, or nullopt when the server never answered within 10 s.
std::optional<double> firstPage(const Options& o, Clock::time_point start,
                                bench::ServerProcess& server) {
  asio::io_context io;
  tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(o.port));
  std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: startup_bench\r\n\r\n";
  while (Clock::now() - start < std::chrono::seconds(10)) {
    tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect(endpoint, ec);
    if (ec) {
      if (server.exited()) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    asio::write(socket, asio::buffer(request), ec);
    bench::ResponseReader reader;
    reader.reset();
    std::array<char, 64 * 1024> buffer;
    auto result = bench::ResponseReader::Result::More;
    while (!ec && result == bench::ResponseReader::Result::More) {
      std::size_t n = socket.read_some(asio::buffer(buffer), ec);
      if (!ec) result = reader.feed(buffer.data(), n);
    }
    if (result != bench::ResponseReader::Result::Done || reader.status != 200) return std::nullopt;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  return std::nullopt;
}

// Milliseconds from fork to the end of `server --help`.
std::optional<double> processFloor(const Options& o) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execl(o.server.c_str(), o.server.c_str(), "--help", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 127)
    return std::nullopt;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::size_t filesBelow(const fs::path& folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view arg = argv[i];
    auto number = bench::parseNumber(argv[i + 1]);
    if (arg == "--server")
      o.server = argv[i + 1];
    else if (arg == "--files")
      o.files = argv[i + 1];
    else if (arg == "--port" && number)
      o.port = static_cast<int>(*number);
    else if (arg == "--rounds" && number && *number > 0)
      o.rounds = static_cast<int>(*number);
    else if (arg == "--cpus")
      o.cpus = argv[i + 1];
    else
      o.server.clear(), argc = 0;
  }
  if (o.server.empty() || o.files.empty()) {
    std::fprintf(
        stderr,
        "usage: %s --server APP --files SHIPPED_FILES [--port 18076] [--rounds 10] [--cpus 0,1]\n",
        argv[0]);
    return 2;
  }
  bench::pinTo(o.cpus);
  char pattern[] = "/tmp/orventaplisto-startup.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path work = pattern;

  std::vector<double> fresh, restart, floor;
  std::size_t copied = 0;
  int failures = 0;
  for (int round = 0; round < o.rounds; ++round) {
    fs::path home = work / ("home" + std::to_string(round));
    for (auto* times : {&fresh, &restart}) {
      auto start = Clock::now();
      bench::ServerProcess server(o.server, o.files, home, o.port, o.cpus);
      auto ms = firstPage(o, start, server);
      if (!server.stop() || !ms) ++failures;
      if (ms) times->push_back(*ms);
    }
    copied = filesBelow(home / "files");
    if (auto ms = processFloor(o)) floor.push_back(*ms);
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);

  double f = median(fresh), r = median(restart), p = median(floor);
  std::printf(
      "start to first page, %d rounds: fresh home median %.1f ms (min %.1f, max %.1f), "
      "restart median %.1f ms (goal: fresh at most 30 ms)\n",
      o.rounds, f, fresh.empty() ? 0 : *std::min_element(fresh.begin(), fresh.end()),
      fresh.empty() ? 0 : *std::max_element(fresh.begin(), fresh.end()), r);
  std::printf("floor            the program loaded and ended (--help): median %.1f ms\n", p);
  std::printf(
      "ratios           fresh / floor %.2f, restart / floor %.2f; above the floor: fresh %.1f ms, "
      "restart %.1f ms\n",
      p > 0 ? f / p : 0, p > 0 ? r / p : 0, f - p, r - p);
  std::printf("files copied     %zu into a fresh home; failures %d\n", copied, failures);
  return failures == 0 ? 0 : 1;
}
