/*
 * Implements the lookups on requests and responses: headers matched ignoring case, cookies split
 * out of every Cookie header, and query parameters decoded one pair at a time. It also opens and
 * reads file bodies through a descriptor and maps status codes to reason phrases. Request lookups
 * scan in order and return the first match. FileBody owns the descriptor it opens and closes it
 * when destroyed.
 */
#include "platform/http/Message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/base/Text.h"
#include "platform/http/Url.h"

namespace http {

std::string_view Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (base::iequals(k, name)) return v;
  return {};
}

std::string Request::headerList(std::string_view name) const {
  std::string list;
  for (const auto& [k, v] : headers) {
    if (!base::iequals(k, name)) continue;
    if (!list.empty()) list += ", ";
    list += v;
  }
  return list;
}

namespace {
// Calls visit(name, value) for each cookie of the Cookie headers, in request
// order, until it returns false.
template <class Visit>
void visitCookies(const HeaderList& headers, Visit&& visit) {
  // Each Cookie header is split on ';' and each piece trimmed; pieces without '=' are skipped, and
  // the value keeps everything after the first '=', so "a=1; b; t=x=y" visits a=1 and t=x=y only.
  for (const auto& [k, v] : headers) {
    if (!base::iequals(k, "Cookie")) continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string_view pair = base::trimView(rest.substr(0, semi));
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      size_t eq = pair.find('=');
      if (eq != std::string_view::npos && !visit(pair.substr(0, eq), pair.substr(eq + 1))) return;
    }
  }
}
}  // namespace

std::vector<std::pair<std::string, std::string>> Request::cookies() const {
  std::vector<std::pair<std::string, std::string>> out;
  visitCookies(headers, [&](std::string_view name, std::string_view value) {
    out.emplace_back(std::string(name), std::string(value));
    return true;
  });
  return out;
}

std::string Request::cookie(std::string_view name) const {
  std::string found;
  // Returning false stops the walk, so the first cookie of that name in request order wins.
  visitCookies(headers, [&](std::string_view k, std::string_view v) {
    if (k != name) return true;
    found = std::string(v);
    return false;
  });
  return found;
}

std::string Request::queryParam(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // With no '=' the whole pair is the key, so for "?flag&x=1" queryParam("flag") finds it but
    // returns "".
    size_t eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq), true);
    // A key that fails to decode matches nothing and the scan moves on; a value that fails to
    // decode gives "".
    if (key && *key == name) {
      if (eq == std::string_view::npos) return {};
      auto value = percentDecode(pair.substr(eq + 1), true);
      return value ? *value : std::string();
    }
  }
  return {};
}

Response::Response(int statusCode, std::string contentType, std::string text)
    : status(statusCode), body(std::make_shared<const std::string>(std::move(text))) {
  headers.emplace_back("Content-Type", std::move(contentType));
}

// Only the first header of that name is replaced; later ones of the same name stay as they are.
void Response::setHeader(std::string name, std::string value) {
  for (auto& [k, v] : headers)
    if (base::iequals(k, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

std::string_view Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (base::iequals(k, name)) return v;
  return {};
}

Response Response::text(int status, std::string text) {
  return Response(status, "text/plain; charset=utf-8", std::move(text));
}

Response Response::html(int status, std::string html) {
  return Response(status, "text/html; charset=utf-8", std::move(html));
}

std::shared_ptr<const FileBody> FileBody::open(const std::string& path) {
  // O_CLOEXEC keeps the descriptor from passing to programs this process executes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // The stat is taken of the descriptor already open, so type and size belong to the file actually
  // read; anything not regular is refused, and its descriptor closed so it is not leaked.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::shared_ptr<const FileBody>(
      new FileBody(fd, static_cast<std::uint64_t>(info.st_size)));
}

FileBody::~FileBody() {
  ::close(fd_);
}

std::string FileBody::readAll() const {
  std::string out(size_, '\0');
  std::uint64_t done = 0;
  while (done < size_) {
    // pread reads at an explicit offset and leaves the descriptor's own offset alone, so several
    // readers of one FileBody do not disturb each other. A read of zero bytes means the file
    // shrank since it was opened.
    ssize_t n = ::pread(fd_, out.data() + done, size_ - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("file body shorter than when it was opened");
    done += static_cast<std::uint64_t>(n);
  }
  return out;
}

std::string_view statusReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 421:
      return "Misdirected Request";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    // Codes not listed get an empty phrase.
    default:
      return "";
  }
}

}  // namespace http
