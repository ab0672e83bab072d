/*
 * Writes timestamped log lines to standard error and, once opened, to a file in append mode. Each
 * line is tagged with the origin of the innermost LogOrigin scope. LogOrigin keeps a pointer to
 * its info in a handler-local slot and puts the previous pointer back when it is destroyed, so
 * scopes nest and must end in reverse order. logLine builds the whole line first and takes the
 * sink's mutex only for the writes. The file, its path and the stderr switch live in one
 * function-local sink guarded by that mutex.
 */
#include "platform/base/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "platform/base/HandlerLocals.h"

namespace base {
namespace {

// The innermost LogOrigin's info; it follows the handler's fiber.
const HandlerLocal& currentOrigin() {
  static const HandlerLocal local;
  return local;
}

const LogOriginInfo& origin() {
  // Returned when no LogOrigin is active; its empty host makes logLine write "-".
  static const LogOriginInfo none;
  const void* current = currentOrigin().get();
  return current ? *static_cast<const LogOriginInfo*>(current) : none;
}

struct LogSink {
  std::mutex mutex;
  std::ofstream file;
  std::filesystem::path path;
  bool toStderr = true;
};

LogSink& sink() {
  static LogSink s;
  return s;
}

std::string timestamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // The milliseconds part of the current time, 0 to 999, printed as the three digits after the
  // seconds.
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // localtime_r fills the caller's tm, so threads logging at once don't share a buffer.
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

LogOrigin::LogOrigin(LogOriginInfo origin)
    : origin_(std::move(origin)), saved_(currentOrigin().get()) {
  currentOrigin().set(&origin_);
}

LogOrigin::~LogOrigin() {
  currentOrigin().set(saved_);
}

const LogOriginInfo& currentLogOrigin() {
  return origin();
}

bool openLogFile(const std::filesystem::path& path) {
  auto& s = sink();
  std::lock_guard lock(s.mutex);
  std::error_code ec;
  // A folder that can't be made is not reported here; it shows up as the open below failing.
  std::filesystem::create_directories(path.parent_path(), ec);
  s.file.close();
  // Clears the error flags a failed earlier open left on the stream, so this open is not hindered
  // by them.
  s.file.clear();
  s.file.open(path, std::ios::app);
  // The path is kept only when the open worked, so logFilePath() returns an empty path otherwise.
  s.path = s.file.is_open() ? path : std::filesystem::path();
  return s.file.is_open();
}

void closeLogFile() {
  auto& s = sink();
  std::lock_guard lock(s.mutex);
  s.file.close();
  s.path.clear();
}

std::filesystem::path logFilePath() {
  auto& s = sink();
  std::lock_guard lock(s.mutex);
  return s.path;
}

void setLogToStderr(bool on) {
  auto& s = sink();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

void logLine(std::string_view text) {
  // The line is built before the lock is taken, so the formatting of several threads can overlap.
  std::string line = timestamp();
  line += " [";
  const LogOriginInfo& from = origin();
  line += from.remoteHost.empty() ? std::string_view("-") : from.remoteHost;
  if (!from.forwardedFor.empty()) {
    line += " for ";
    line += from.forwardedFor;
  }
  line += "] ";
  line += text;
  line += '\n';

  auto& s = sink();
  std::lock_guard lock(s.mutex);
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  if (s.file.is_open()) {
    s.file << line;
    s.file.flush();
  }
}

}  // namespace base
