// A benchmark's own server process: started on a home folder and a port
// (OV_BENCH_PORT), optionally on chosen CPUs, and stopped with SIGINT.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio.hpp>

#include "bench/HttpAnswer.h"

namespace bench {

// "0,1" or "2-3" as a CPU set; false when the list is empty or not one.
inline bool parseCpus(std::string_view list, cpu_set_t& set) {
  CPU_ZERO(&set);
  bool any = false;
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    auto dash = item.find('-');
    auto first = parseNumber(item.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : parseNumber(item.substr(dash + 1));
    if (!first || !last || *first < 0 || *last < *first || *last >= CPU_SETSIZE) return false;
    for (long long cpu = *first; cpu <= *last; ++cpu) CPU_SET(static_cast<int>(cpu), &set);
    any = true;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return any;
}

// Pins the calling process (and the threads it makes later) to cpus; an
// empty list leaves it free.
inline void pinTo(std::string_view cpus) {
  cpu_set_t set;
  if (parseCpus(cpus, set)) sched_setaffinity(0, sizeof set, &set);
}

class ServerProcess {
 public:
  ServerProcess(const std::string& server, const std::string& files,
                const std::filesystem::path& home, int port, std::string_view cpus = {})
      : port_(port) {
    pid_ = fork();
    if (pid_ == 0) {
      pinTo(cpus);
      setenv("OV_BENCH_PORT", std::to_string(port).c_str(), 1);
      // Its output would only slow it down in a terminal; errors are kept.
      if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
      if (!std::freopen((home.string() + ".err").c_str(), "w", stderr)) _exit(126);
      execl(server.c_str(), server.c_str(), "--home", home.c_str(), "--files", files.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0) stop();
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t pid() const { return pid_; }

  // True once the port takes a connection; false when the server died or
  // did not listen within `limit`.
  bool waitListening(std::chrono::milliseconds limit) {
    boost::asio::io_context io;
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      boost::asio::ip::tcp::socket socket(io);
      boost::system::error_code ec;
      socket.connect(
          {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)}, ec);
      if (!ec) return true;
      if (exited()) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  bool exited() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // SIGINT, then up to 10 s for a clean exit; true when it exited with 0.
  bool stop() {
    if (pid_ <= 0) return false;
    kill(pid_, SIGINT);
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
  }

 private:
  pid_t pid_ = -1;
  int port_;
};

}  // namespace bench
