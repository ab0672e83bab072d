// An exchange the benchmarks hand to the session manager as the HTTP server
// does, without a socket: it keeps the answer and times the server's share,
// from a worker's first look at the request to the complete answer, in
// wall-clock time and in the CPU time of the worker's thread.
#pragma once

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "bench/AnswerWait.h"
#include "platform/base/Text.h"
#include "platform/http/Server.h"

namespace bench {

class ManagerExchange : public http::Exchange {
  using Clock = std::chrono::steady_clock;

 public:
  explicit ManagerExchange(http::Request request)
      : request_(std::move(request)), sender_(std::this_thread::get_id()) {}
  const http::Request& request() const override {
    if (std::this_thread::get_id() != sender_) {
      std::lock_guard lock(mutex_);
      if (!started_) {
        started_ = Clock::now();
        worker_ = std::this_thread::get_id();
        startCpu_ = threadCpuMicros();
      }
    }
    return request_;
  }
  void respond(http::Response response) override {
    std::lock_guard lock(mutex_);
    ended();
    status_ = response.status;
    headers_ = response.headers;
    body_ = std::string(response.bodyText());
    done_ = true;
    ready_.notify_all();
  }
  void beginStream(int status, http::HeaderList headers) override {
    std::lock_guard lock(mutex_);
    status_ = status;
    headers_ = std::move(headers);
  }
  void writeChunk(std::string data) override {
    std::lock_guard lock(mutex_);
    body_ += data;
  }
  void endStream() override {
    std::lock_guard lock(mutex_);
    ended();
    done_ = true;
    ready_.notify_all();
  }
  // The body of a 200 answer; throws on another status or none in a minute.
  std::string wait() {
    std::unique_lock lock(mutex_);
    if (!waitForAnswer(lock, ready_, std::chrono::minutes(1), [this] { return done_; }))
      throw std::runtime_error("no answer to " + request_.path);
    if (status_ != 200)
      throw std::runtime_error(request_.path + " answered " + std::to_string(status_));
    return body_;
  }
  double serverMicros() const {
    std::lock_guard lock(mutex_);
    return started_ ? std::chrono::duration<double, std::micro>(ended_ - *started_).count() : 0;
  }
  // The worker thread's CPU time for the answer; the wall-clock time when
  // another thread finished it.
  double serverCpuMicros() const {
    std::lock_guard lock(mutex_);
    if (!started_) return 0;
    if (endCpu_ < 0) return std::chrono::duration<double, std::micro>(ended_ - *started_).count();
    return endCpu_ - startCpu_;
  }
  std::string header(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : headers_)
      if (base::iequals(k, name)) return v;
    return {};
  }

 private:
  static double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
  }
  void ended() {
    ended_ = Clock::now();
    endCpu_ = std::this_thread::get_id() == worker_ ? threadCpuMicros() : -1;
  }

  http::Request request_;
  std::thread::id sender_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  mutable std::optional<Clock::time_point> started_;
  mutable std::thread::id worker_;
  mutable double startCpu_ = 0;
  double endCpu_ = -1;
  Clock::time_point ended_;
  bool done_ = false;
  int status_ = 0;
  http::HeaderList headers_;
  std::string body_;
};

}  // namespace bench
