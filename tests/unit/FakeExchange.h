// A browser's side of the session routes, without sockets: requests go
// straight to a SessionManager and the answers are recorded.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/http/Server.h"
#include "platform/ui/SessionManager.h"

namespace fake {

// One recorded answer. header() returns the first header whose name matches exactly
// (case-sensitive), or an empty string when none does.
struct Answer {
  int status = 0;
  http::HeaderList headers;
  std::string body;

  std::string header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (k == name) return v;
    return {};
  }
};

// Records the answer, whichever way the session gives it.
class FakeExchange : public http::Exchange {
 public:
  explicit FakeExchange(http::Request request) : request_(std::move(request)) {}

  const http::Request& request() const override { return request_; }
  // Only the first answer counts: after a plain answer, or once a stream has begun, later calls
  // are ignored. Waiters wake only when the answer is complete.
  void respond(http::Response response) override {
    std::lock_guard lock(mutex_);
    if (answered_ || streaming_) return;
    answer_.status = response.status;
    answer_.headers = response.headers;
    answer_.body = response.bodyBytes();
    answered_ = true;
    done_.notify_all();
  }
  // A stream fixes status and headers now and builds the body from chunks; wait() keeps blocking
  // until endStream.
  void beginStream(int status, http::HeaderList headers) override {
    std::lock_guard lock(mutex_);
    if (answered_ || streaming_) return;
    answer_.status = status;
    answer_.headers = std::move(headers);
    streaming_ = true;
  }
  // Chunks are kept only between beginStream and endStream.
  void writeChunk(std::string data) override {
    std::lock_guard lock(mutex_);
    if (streaming_ && !answered_) answer_.body += data;
  }
  void endStream() override {
    std::lock_guard lock(mutex_);
    if (!streaming_ || answered_) return;
    answered_ = true;
    done_.notify_all();
  }

  // The whole answer. The limit only keeps a stuck session from hanging the
  // run; answers normally come at once.
  Answer wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // Blocks until respond or endStream sets answered_, throws once `limit` passes, and returns a
    // copy of the answer.
    std::unique_lock lock(mutex_);
    if (!done_.wait_for(lock, limit, [this] { return answered_; }))
      throw std::runtime_error("the request was never answered");
    return answer_;
  }
  bool answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  http::Request request_;
  // Guards every field below, since the session may answer from another thread.
  std::mutex mutex_;
  std::condition_variable done_;
  bool answered_ = false;
  bool streaming_ = false;
  Answer answer_;
};

// The answer may come later, so the caller waits on the returned exchange. A request the manager
// does not take throws at once.
inline std::shared_ptr<FakeExchange> send(ui::SessionManager& manager, http::Request request) {
  auto exchange = std::make_shared<FakeExchange>(std::move(request));
  if (!manager.handle(exchange))
    throw std::runtime_error("the manager did not take " + exchange->request().path);
  return exchange;
}

// What the page shell of GET / gives a browser.
struct Page {
  // The cookie's value up to the first semicolon, or to the end when there is none.
  std::string token;  // the ov_browser cookie
  std::string sessionId;
  nlohmann::json batch;            // the first batch
  // Filled from the first batch's create entries as props.name to id; a batch with no create list
  // leaves it empty.
  std::map<std::string, int> ids;  // control ids by name
};

inline http::Request pageRequest(std::string remoteHost = "127.0.0.1") {
  http::Request page;
  page.method = "GET";
  page.target = page.path = "/";
  page.remoteHost = std::move(remoteHost);
  page.headers = {{"User-Agent", "unit test"}};
  return page;
}

// Reads the page shell; throws when it is not one.
inline Page readPage(const Answer& answer) {
  // Needs status 200, a Set-Cookie that begins with the browser cookie name, and boot JSON between
  // id="ov-boot"> and the next </script>. It throws on any other page.
  if (answer.status != 200)
    throw std::runtime_error("page answered " + std::to_string(answer.status));
  Page page;
  std::string cookie = answer.header("Set-Cookie");
  std::string prefix = std::string(ui::kBrowserCookie) + "=";
  if (cookie.rfind(prefix, 0) != 0) throw std::runtime_error("no browser cookie: " + cookie);
  page.token = cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
  const std::string bootTag = "id=\"ov-boot\">";
  size_t start = answer.body.find(bootTag);
  if (start == std::string::npos) throw std::runtime_error("no boot data: " + answer.body);
  start += bootTag.size();
  size_t end = answer.body.find("</script>", start);
  auto boot = nlohmann::json::parse(answer.body.substr(start, end - start));
  page.sessionId = boot.at("session").get<std::string>();
  page.batch = boot.at("batch");
  for (const auto& c : page.batch.value("create", nlohmann::json::array()))
    page.ids[c["props"]["name"].get<std::string>()] = c["id"].get<int>();
  return page;
}

inline http::Request eventRequest(const std::string& body, const std::string& token,
                                  const std::string& sessionId,
                                  const std::string& path = "/ov/event") {
  http::Request post;
  post.method = "POST";
  post.target = post.path = path;
  post.remoteHost = "127.0.0.1";
  // Each header is added only when its value is not empty, so a test can post with no session or
  // no cookie.
  if (!sessionId.empty()) post.headers.emplace_back("X-OV-Session", sessionId);
  if (!token.empty())
    post.headers.emplace_back("Cookie", std::string(ui::kBrowserCookie) + "=" + token);
  post.body = body;
  return post;
}

}  // namespace fake
