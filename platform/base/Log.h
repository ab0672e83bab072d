// The server log.
//
// Every line goes to standard error and, once a log file is opened, to that
// file. A line is tagged with the remote host of the request or session on
// whose behalf the current thread works (and its forwarded address, when the
// request came through a proxy); the platform sets that origin with a
// LogOrigin scope around each request and event it runs. Lines written with no
// origin (start-up, shutdown) carry "-".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace base {

struct LogOriginInfo {
  std::string remoteHost;
  std::string forwardedFor;
};

// Sets the origin of log lines written on this thread while it lives. The
// origin belongs to the handler, not the thread: it follows a handler's fiber.
class LogOrigin {
 public:
  explicit LogOrigin(LogOriginInfo origin);
  ~LogOrigin();
  LogOrigin(const LogOrigin&) = delete;
  LogOrigin& operator=(const LogOrigin&) = delete;

 private:
  LogOriginInfo origin_;
  void* saved_;
};

const LogOriginInfo& currentLogOrigin();

// Opens (appending) the log file; creates its folder. Returns false when the
// file cannot be opened, in which case lines still reach standard error.
bool openLogFile(const std::filesystem::path& path);
void closeLogFile();
std::filesystem::path logFilePath();

// Writes one line, tagged with the current origin.
void logLine(std::string_view text);

// Switches the copy to standard error off (tests that check the file).
void setLogToStderr(bool on);

}  // namespace base
