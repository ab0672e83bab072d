// The server log sent to a file of the test's own while this lives, standard
// error left out; the log the process had before comes back after.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/base/Log.h"

namespace testlog {

class CapturedLog {
 public:
  explicit CapturedLog(std::filesystem::path file)
      : file_(std::move(file)), saved_(base::logFilePath()) {
    std::filesystem::remove(file_);
    if (!base::openLogFile(file_)) throw std::runtime_error("cannot open " + file_.string());
    base::setLogToStderr(false);
  }
  ~CapturedLog() {
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!saved_.empty()) base::openLogFile(saved_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string text() const {
    std::ifstream in(file_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path file_;
  std::filesystem::path saved_;
};

}  // namespace testlog
