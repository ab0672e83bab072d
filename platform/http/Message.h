// HTTP requests and responses as the rest of the program sees them: plain
// values, with no trace of the network library underneath.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent: path and query, still encoded
  std::string path;    // the decoded path
  std::string query;   // after "?", still encoded
  HeaderList headers;
  std::string body;
  std::string bodyFile;      // where a body streamed to a file lies ("" when in body)
  std::string remoteHost;    // peer address
  std::string forwardedFor;  // the client named by a trusted proxy, if any
  bool secure = false;       // came over HTTPS: a trusted proxy says so (X-Forwarded-Proto)
  bool keepAlive = true;

  // The address of the client: the one a trusted proxy named, else the peer.
  const std::string& clientAddress() const {
    return forwardedFor.empty() ? remoteHost : forwardedFor;
  }
  // The first header of that name (names ignore case), or "".
  std::string_view header(std::string_view name) const;
  // Every line of a list header of that name joined in order with ", ", as
  // one value (a proxy may add its own line after the client's).
  std::string headerList(std::string_view name) const;
  // The cookies of the Cookie headers, as name and value, in request order.
  std::vector<std::pair<std::string, std::string>> cookies() const;
  // The value of one cookie, or "".
  std::string cookie(std::string_view name) const;
  // One query parameter, decoded, or "".
  std::string queryParam(std::string_view name) const;
};

// A file sent as an answer's body straight from disk, a piece at a time, so
// that a large download never lies in memory whole. Opened when the answer is
// made: the access checks and the size hold for the file as it was then.
class FileBody {
 public:
  // Nothing when path is not a regular file that can be read.
  static std::shared_ptr<const FileBody> open(const std::string& path);
  ~FileBody();
  FileBody(const FileBody&) = delete;
  FileBody& operator=(const FileBody&) = delete;

  int descriptor() const { return fd_; }
  std::uint64_t size() const { return size_; }
  std::string readAll() const;

 private:
  FileBody(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

struct Response {
  int status = 200;
  HeaderList headers;
  // The body is shared so that cached files go out without a copy.
  std::shared_ptr<const std::string> body;
  // When set, the body is this file instead.
  std::shared_ptr<const FileBody> file;

  Response() = default;
  Response(int statusCode, std::string contentType, std::string text);

  void setHeader(std::string name, std::string value);
  std::string_view header(std::string_view name) const;
  std::string_view bodyText() const { return body ? std::string_view(*body) : std::string_view(); }
  // The whole body, read from its file when it has one (answers used
  // in-process: a picture, a test).
  std::string bodyBytes() const { return file ? file->readAll() : std::string(bodyText()); }

  static Response text(int status, std::string text);
  static Response html(int status, std::string html);
};

// The reason phrase of a status code ("Not Found").
std::string_view statusReason(int status);

}  // namespace http
