/*
 * Maps a file name's extension to a content type from a table the constructor fills; add writes
 * under an exclusive lock while typeOf reads under a shared one, so lookups can run alongside each
 * other. isText is a static prefix test on a type string.
 */
#include "platform/http/MimeTypes.h"

#include <mutex>

#include "platform/base/Text.h"

namespace http {

MimeTable::MimeTable() {
  types_ = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml"},
      {"csv", "text/csv; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"webp", "image/webp"},
      {"bmp", "image/bmp"},
      {"pdf", "application/pdf"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"eot", "application/vnd.ms-fontobject"},
      {"otf", "font/otf"},
      {"zip", "application/zip"},
  };
}

void MimeTable::add(std::string_view extension, std::string_view type) {
  std::unique_lock lock(mutex_);
  // The extension is lowercased, so lookups ignore case; emplace leaves an existing key alone, so
  // add("PNG", x) changes nothing once "png" is there.
  types_.emplace(base::asciiLower(extension), std::string(type));
}

std::string MimeTable::typeOf(std::string_view fileName) const {
  size_t dot = fileName.rfind('.');
  size_t slash = fileName.rfind('/');
  // The dot counts only after the last slash: for "a.b/readme" the dot is at 1 and the slash at 3,
  // so the answer is octet-stream.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::shared_lock lock(mutex_);
    auto it = types_.find(base::asciiLower(fileName.substr(dot + 1)));
    if (it != types_.end()) return it->second;
  }
  return "application/octet-stream";
}

bool MimeTable::isText(std::string_view type) {
  // Prefix tests, so a type with parameters such as "text/css; charset=utf-8" still matches.
  return base::startsWith(type, "text/") || base::startsWith(type, "application/json") ||
         base::startsWith(type, "application/xml") || base::startsWith(type, "image/svg") ||
         base::startsWith(type, "application/map") ||
         base::startsWith(type, "application/javascript");
}

}  // namespace http
