// The MIME table: file extension to content type. The server module may add
// types at start; adding an extension that is already there changes nothing.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace http {

class MimeTable {
 public:
  MimeTable();  // the common web types
  void add(std::string_view extension, std::string_view type);
  // The type of a file name by its extension; "application/octet-stream" when unknown.
  std::string typeOf(std::string_view fileName) const;

  // Types worth compressing.
  static bool isText(std::string_view type);

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, std::string> types_;
};

}  // namespace http
