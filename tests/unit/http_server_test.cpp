#include "platform/http/Server.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace http {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using Reply = bhttp::response<bhttp::string_body>;

// Only there so that a server that never answers (or a handler that is never
// called) fails the test instead of hanging it.
constexpr auto kWatchdog = std::chrono::seconds(30);

// A blocking client on one connection: raw bytes out, parsed answers in.
class Client {
 public:
  // From `from`, one of the machine's loopback addresses.
  explicit Client(std::uint16_t port, const char* from = "127.0.0.1") : stream_(ioc_) {
    stream_.socket().open(tcp::v4());
    stream_.socket().bind(tcp::endpoint(net::ip::make_address(from), 0));
    stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }

  void send(std::string_view raw) {
    beast::error_code result = write(raw);
    EXPECT_FALSE(result) << result.message();
  }
  // False when the server has closed the connection.
  bool trySend(std::string_view raw) { return !write(raw); }

  // The next answer; nothing when the connection ended (or the watchdog fired) first.
  std::optional<Reply> receive(bool headOnly = false) {
    bhttp::response_parser<bhttp::string_body> parser;
    parser.skip(headOnly);
    beast::error_code result;
    stream_.expires_after(kWatchdog);
    bhttp::async_read(stream_, buffer_, parser,
                      [&](beast::error_code ec, std::size_t) { result = ec; });
    run();
    if (result) {
      ADD_FAILURE() << "no answer: " << result.message();
      return std::nullopt;
    }
    return parser.release();
  }

  // True when the server has closed the connection and sent nothing more.
  bool closedByServer() {
    if (buffer_.size() != 0) return false;
    char byte = 0;
    beast::error_code result;
    stream_.expires_after(kWatchdog);
    stream_.async_read_some(net::buffer(&byte, 1),
                            [&](beast::error_code ec, std::size_t) { result = ec; });
    run();
    return result == net::error::eof || result == net::error::connection_reset;
  }

 private:
  beast::error_code write(std::string_view raw) {
    beast::error_code result;
    stream_.expires_after(kWatchdog);
    net::async_write(stream_, net::buffer(raw.data(), raw.size()),
                     [&](beast::error_code ec, std::size_t) { result = ec; });
    run();
    return result;
  }
  void run() {
    ioc_.restart();
    ioc_.run();
  }

  net::io_context ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

// A file name of its own in the temporary folder, removed at the end.
struct TempFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("http_server_test_" + std::to_string(::getpid()) + ".body");
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::string read() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

std::string get(std::string_view target, std::string_view extraHeaders = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: test\r\n" + std::string(extraHeaders) +
         "\r\n";
}

class HttpServerTest : public ::testing::Test {
 protected:
  void start(Handler handler, ServerOptions options = {}) {
    options.address = "127.0.0.1";
    options.port = 0;
    server_ = std::make_unique<Server>(options, std::move(handler));
    server_->start();
  }
  void TearDown() override {
    if (server_) server_->stop();
  }

  std::uint16_t port() const { return server_->port(); }

  // Answers with what it was asked and counts the requests it saw.
  Handler echo() {
    return [this](std::shared_ptr<Exchange> exchange) {
      ++handled_;
      const auto& r = exchange->request();
      exchange->respond(
          Response::text(200, r.method + " " + r.path + " " + std::to_string(r.body.size())));
    };
  }

  std::unique_ptr<Server> server_;
  std::atomic<int> handled_{0};
};

TEST_F(HttpServerTest, KeepAliveAnswersEveryRequestOnOneConnection) {
  start(echo());
  ASSERT_NE(port(), 0);
  Client client(port());
  for (std::string_view path : {"/one", "/two"}) {
    client.send(get(path));
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
    EXPECT_EQ(reply->body(), "GET " + std::string(path) + " 0");
    EXPECT_TRUE(reply->keep_alive());
  }
  // Two requests in one write are answered in order.
  client.send(get("/three") + get("/four"));
  for (std::string_view path : {"/three", "/four"}) {
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body(), "GET " + std::string(path) + " 0");
  }
}

// A kept-alive connection reuses its request's memory: nothing of one
// request may show in the next.
TEST_F(HttpServerTest, EachRequestOnAConnectionStartsAfresh) {
  start([](std::shared_ptr<Exchange> exchange) {
    const Request& r = exchange->request();
    exchange->respond(Response::text(200, r.method + " " + r.path + "?" + r.query + " [" +
                                              std::string(r.header("X-One")) + "] " +
                                              std::to_string(r.headers.size()) + " " + r.body));
  });
  Client client(port());
  const std::pair<std::string, std::string> cases[] = {
      {"POST /first?q=1 HTTP/1.1\r\nHost: test\r\nX-One: 1\r\nX-Two: 2\r\n"
       "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "POST /first?q=1 [1] 4 hello"},
      {get("/second"), "GET /second? [] 1 "},
      {"POST /third HTTP/1.1\r\nHost: test\r\nContent-Length: 2\r\n\r\nab", "POST /third? [] 2 ab"},
  };
  for (const auto& [raw, expected] : cases) {
    client.send(raw);
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body(), expected);
  }
}

// A file body goes out whole, with its length, in more than one piece; the
// connection then goes on.
TEST_F(HttpServerTest, AFileBodyIsSentWholeFromDisk) {
  TempFile file;
  std::string content(700001, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i * 7 % 26);
  std::ofstream(file.path, std::ios::binary) << content;
  EXPECT_FALSE(FileBody::open(file.path.string() + ".missing"));
  EXPECT_FALSE(FileBody::open(file.path.parent_path().string())) << "a folder is no file";
  start([&file](std::shared_ptr<Exchange> exchange) {
    Response r;
    r.setHeader("Content-Type", "application/octet-stream");
    r.file = FileBody::open(file.path.string());
    exchange->respond(std::move(r));
  });
  Client client(port());
  client.send(get("/download"));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
  EXPECT_EQ((*reply)[bhttp::field::content_length], std::to_string(content.size()));
  EXPECT_TRUE(reply->body() == content) << "the body differs from the file";
  client.send("HEAD /download HTTP/1.1\r\nHost: test\r\n\r\n");
  auto head = client.receive(true);
  ASSERT_TRUE(head);
  EXPECT_EQ((*head)[bhttp::field::content_length], std::to_string(content.size()));
  client.send(get("/again"));
  auto again = client.receive();
  ASSERT_TRUE(again) << "the HEAD answer carried a body, or the connection ended";
  EXPECT_EQ(again->body().size(), content.size());
}

// A line break in a header value cannot start a header of its own.
TEST_F(HttpServerTest, AHeaderValueCannotAddHeaders) {
  start([](std::shared_ptr<Exchange> exchange) {
    Response r = Response::text(200, "ok");
    r.setHeader("X-Name", "a\r\nSet-Cookie: stolen=1");
    exchange->respond(std::move(r));
  });
  Client client(port());
  client.send(get("/"));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->count(bhttp::field::set_cookie), 0u);
  EXPECT_EQ(reply->body(), "ok");
}

TEST_F(HttpServerTest, HandlerGetsTheRequestDecoded) {
  std::promise<Request> seen;
  start([&seen](std::shared_ptr<Exchange> exchange) {
    seen.set_value(exchange->request());
    exchange->respond(Response::text(200, "ok"));
  });
  Client client(port());
  client.send(
      "POST /a%20b/c?x=1&y=%41 HTTP/1.1\r\nHost: test\r\n"
      "X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-Proto: https\r\nContent-Length: 5\r\n\r\nhello");
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->result_int(), 200);
  auto request = seen.get_future();
  ASSERT_EQ(request.wait_for(kWatchdog), std::future_status::ready);
  const Request r = request.get();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/a%20b/c?x=1&y=%41");
  EXPECT_EQ(r.path, "/a b/c");
  EXPECT_EQ(r.query, "x=1&y=%41");
  EXPECT_EQ(r.queryParam("y"), "A");
  EXPECT_EQ(r.body, "hello");
  EXPECT_EQ(r.remoteHost, "127.0.0.1");
  EXPECT_EQ(r.forwardedFor, "") << "the peer is no trusted proxy";
  EXPECT_FALSE(r.secure) << "only a trusted proxy tells the scheme";
  EXPECT_EQ(r.clientAddress(), "127.0.0.1");
  EXPECT_TRUE(r.keepAlive);
}

TEST_F(HttpServerTest, ForwardedForIsBelievedOnlyFromTrustedProxies) {
  std::mutex mutex;
  std::vector<std::string> clients;
  std::vector<bool> secure;
  ServerOptions options;
  options.trustedProxies = {"127.0.0.1", "10.0.0.7"};
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        {
          std::lock_guard lock(mutex);
          clients.push_back(exchange->request().clientAddress());
          secure.push_back(exchange->request().secure);
        }
        exchange->respond(Response::text(200, "ok"));
      },
      options);
  const std::pair<std::string, std::string> cases[] = {
      {"", "127.0.0.1"},
      {"X-Forwarded-For: 203.0.113.9\r\n", "203.0.113.9"},
      // A client may put anything first: the right-most untrusted address counts.
      {"X-Forwarded-For: 1.2.3.4, 203.0.113.9, 10.0.0.7\r\n", "203.0.113.9"},
      {"X-Forwarded-For: 10.0.0.7\r\n", "10.0.0.7"},
      // A proxy that adds its own line: the lines are one list, in order.
      {"X-Forwarded-For: 127.0.0.1\r\nX-Forwarded-For: 203.0.113.9\r\n", "203.0.113.9"},
      {"X-Forwarded-For: 1.2.3.4\r\nX-Forwarded-For: 203.0.113.9, 10.0.0.7\r\n", "203.0.113.9"},
      {"X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-For: 10.0.0.7\r\n", "203.0.113.9"},
      // The scheme the browser used, as the proxy tells it.
      {"X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-Proto: https\r\n", "203.0.113.9"},
      {"X-Forwarded-For: 203.0.113.9\r\nX-Forwarded-Proto: http\r\n", "203.0.113.9"},
  };
  Client client(port());
  for (const auto& [header, expected] : cases) {
    client.send(get("/", header));
    ASSERT_TRUE(client.receive());
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(clients.size(), std::size(cases));
  for (size_t i = 0; i < clients.size(); ++i) EXPECT_EQ(clients[i], cases[i].second) << i;
  EXPECT_EQ(secure,
            (std::vector<bool>{false, false, false, false, false, false, false, true, false}));
}

// The planner sees the head before any of the body is read.
TEST_F(HttpServerTest, TheBodyPlanDecidesBeforeTheBodyIsRead) {
  TempFile file;
  ServerOptions options;
  options.planBody = [&file](const Request& head) {
    BodyPlan plan;
    if (head.path == "/gone") plan.refusal = Response::text(410, "Session ended\n");
    if (head.path == "/small") plan.limit = 10;
    if (head.path == "/file") {
      plan.limit = 1 << 20;
      plan.file = file.path;
    }
    return plan;
  };
  std::promise<Request> filed;
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/file") filed.set_value(exchange->request());
        ++handled_;
        exchange->respond(Response::text(200, std::to_string(exchange->request().body.size())));
      },
      options);
  // Heads declaring 60 MB that never come: the answer may not wait for them.
  const std::string huge = "Content-Length: 62914560\r\n";
  for (const auto& [target, status] : {std::pair{"/gone", 410}, std::pair{"/small", 413}}) {
    SCOPED_TRACE(target);
    Client client(port());
    client.send("POST " + std::string(target) + " HTTP/1.1\r\nHost: test\r\n" + huge + "\r\n");
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), status);
  }
  EXPECT_EQ(handled_, 0);
  {
    Client client(port());
    client.send("POST /small HTTP/1.1\r\nHost: test\r\nContent-Length: 10\r\n\r\n0123456789");
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body(), "10");
  }
  Client client(port());
  const std::string body(300000, 'u');
  client.send("POST /file HTTP/1.1\r\nHost: test\r\nContent-Length: 300000\r\n\r\n" + body);
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "0") << "nothing of it in memory";
  auto request = filed.get_future().get();
  EXPECT_EQ(request.bodyFile, file.path.string());
  EXPECT_EQ(file.read(), body);
}

TEST_F(HttpServerTest, ConnectionsPerAddressAreCapped) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 2;
  start(echo(), options);
  auto first = std::make_unique<Client>(port());
  Client second(port());
  for (Client* c : {first.get(), &second}) {
    c->send(get("/"));
    auto reply = c->receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
  }
  {
    Client third(port());
    auto reply = third.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 503);
    EXPECT_EQ(reply->body(), "Server busy\n");
  }
  // A closed connection frees its place.
  first.reset();
  for (int tries = 0;; ++tries) {
    Client again(port());
    again.send(get("/"));
    auto reply = again.receive();
    ASSERT_TRUE(reply);
    if (reply->result_int() == 200) break;
    ASSERT_LT(tries, 100) << "the closed connection kept its place";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Of an address's connections, those that have not sent a whole head yet or
// are slow with one are capped more tightly: one more from that address is
// answered 503 before anything is read, and a kept-alive one that begins its
// next head slowly is closed. Other addresses, trusted proxies and heads that
// come whole are not held.
TEST_F(HttpServerTest, ConnectionsWithoutAWholeHeadAreCappedPerAddress) {
  ServerOptions options;
  options.maxConnectionsPerAddress = 8;
  options.maxConnectionsWithoutHeadPerAddress = 2;
  options.trustedProxies = {"127.0.0.9"};
  start(echo(), options);
  auto served = [](Client& client, std::string_view path) {
    client.send(get(path));
    auto reply = client.receive();
    return reply && reply->result_int() == 200;
  };
  // Served once each, before their address holds its share.
  Client keptWhole(port()), keptSlow(port());
  ASSERT_TRUE(served(keptWhole, "/first"));
  ASSERT_TRUE(served(keptSlow, "/first"));
  std::vector<std::unique_ptr<Client>> silent;
  for (const char* from : {"127.0.0.1", "127.0.0.1", "127.0.0.9", "127.0.0.9"})
    silent.push_back(std::make_unique<Client>(port(), from));

  enum class Outcome { served, busy, closed };
  struct Case {
    const char* what;
    std::function<Outcome()> run;
    Outcome expected;
  };
  auto fresh = [&](const char* from) {
    Client client(port(), from);
    client.send(get("/new"));
    auto reply = client.receive();
    if (!reply) return Outcome::closed;
    return reply->result_int() == 503 && reply->body() == "Server busy\n" ? Outcome::busy
                                                                          : Outcome::served;
  };
  const Case cases[] = {
      {"a new connection of the address", [&] { return fresh("127.0.0.1"); }, Outcome::busy},
      {"a new connection of another address", [&] { return fresh("127.0.0.2"); }, Outcome::served},
      {"a trusted proxy's new connection", [&] { return fresh("127.0.0.9"); }, Outcome::served},
      {"a kept-alive connection's next head, whole",
       [&] { return served(keptWhole, "/again") ? Outcome::served : Outcome::closed; },
       Outcome::served},
      {"a kept-alive connection's next head, begun slowly",
       [&] {
         keptSlow.send("GET /sl");
         return keptSlow.closedByServer() ? Outcome::closed : Outcome::served;
       },
       Outcome::closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.expected);
  }
  // A head that comes whole gives its place back.
  ASSERT_TRUE(served(*silent.front(), "/late"));
  EXPECT_EQ(fresh("127.0.0.1"), Outcome::served);
}

// Sends `head` a byte at a time, then more header lines (the head never
// ends), until the server closes the connection; whether it did before
// `limit`.
bool closedWhileTrickling(Client& client, std::string_view head, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (size_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
    const char byte = i < head.size() ? head[i] : "X-Slow: 1\r\n"[(i - head.size()) % 11];
    if (!client.trySend(std::string_view(&byte, 1))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// A head must be whole soon after its first byte, however its bytes trickle,
// on a new connection and on a kept-alive one; a connection that sends
// nothing waits its idle time as before.
TEST_F(HttpServerTest, AHeadMustBeWholeSoonAfterItsFirstByte) {
  ServerOptions options;
  options.headSeconds = 1;
  options.idleSeconds = 60;
  start(echo(), options);
  Client idle(port());
  struct Case {
    const char* what;
    bool servedFirst;
  };
  for (const Case& c : {Case{"a new connection", false}, Case{"a kept-alive connection", true}}) {
    SCOPED_TRACE(c.what);
    Client slow(port());
    if (c.servedFirst) {
      slow.send(get("/first"));
      ASSERT_TRUE(slow.receive());
    }
    EXPECT_TRUE(closedWhileTrickling(slow, "GET /slow HTTP/1.1\r\nHost: test\r\n",
                                     std::chrono::seconds(30)));
  }
  EXPECT_EQ(handled_, 1);
  idle.send(get("/idle"));
  auto reply = idle.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "GET /idle 0");
}

// At the limit of connections a newcomer takes the place of the connection
// that has waited longest for a head, idle or slow with it; a connection
// whose request is being answered never gives way, and when all are busy the
// newcomer is told so.
TEST_F(HttpServerTest, AtTheLimitTheConnectionWaitingLongestForAHeadGivesWay) {
  ServerOptions options;
  options.maxConnections = 3;
  std::mutex mutex;
  std::vector<std::shared_ptr<Exchange>> kept;
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/keep") {
          std::lock_guard lock(mutex);
          kept.push_back(std::move(exchange));
          return;
        }
        exchange->respond(Response::text(200, exchange->request().path));
      },
      options);
  auto served = [](Client& client, std::string_view path) {
    client.send(get(path));
    auto reply = client.receive();
    return reply && reply->body() == path;
  };
  // They wait for their first head in the order they came (an answered
  // connection's next wait would start when its answer is out, which the
  // client cannot see).
  Client first(port()), second(port()), third(port());
  second.send("GET /half");  // slow with its head, but waiting since before the third

  Client fourth(port());
  EXPECT_TRUE(served(fourth, "/fourth"));
  EXPECT_TRUE(first.closedByServer());
  Client fifth(port());
  EXPECT_TRUE(served(fifth, "/fifth"));
  EXPECT_TRUE(second.closedByServer());
  EXPECT_TRUE(served(third, "/third")) << "a later waiter gave way first";

  // Three requests being answered: nobody gives way.
  for (Client* c : {&third, &fourth, &fifth}) c->send(get("/keep"));
  for (int tries = 0;; ++tries) {
    {
      std::lock_guard lock(mutex);
      if (kept.size() == 3) break;
    }
    ASSERT_LT(tries, 1000) << "the kept requests never came";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Client refused(port());
  auto reply = refused.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 503);
  std::lock_guard lock(mutex);
  kept.clear();
}

// Bodies read into memory share one room across the server: a body that does
// not fit is refused unread with a time to come back, and its room comes
// back when the request that held it is gone. A body plan's hold is let go
// as soon as the answer is out, even while the exchange is still kept.
TEST_F(HttpServerTest, BodiesInMemoryShareABoundedRoom) {
  ServerOptions options;
  options.maxBodyBytesInMemory = 1000;
  std::weak_ptr<const void> hold;
  options.planBody = [&hold](const Request&) {
    BodyPlan plan;
    auto held = std::make_shared<int>(0);
    hold = held;
    plan.hold = held;
    return plan;
  };
  std::promise<std::shared_ptr<Exchange>> kept;
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        exchange->respond(Response::text(200, std::to_string(exchange->request().body.size())));
        if (exchange->request().path == "/keep") kept.set_value(std::move(exchange));
      },
      options);
  auto post = [](std::string_view path, size_t length, bool withBody = true) {
    return "POST " + std::string(path) +
           " HTTP/1.1\r\nHost: test\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
           (withBody ? std::string(length, 'b') : "");
  };
  Client holder(port());
  holder.send(post("/keep", 600));
  auto reply = holder.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "600");
  EXPECT_TRUE(hold.expired()) << "the plan's hold outlived the answer";
  auto keptExchange = kept.get_future();
  ASSERT_EQ(keptExchange.wait_for(kWatchdog), std::future_status::ready);
  auto exchange = keptExchange.get();

  struct Case {
    const char* what;
    std::string raw;
    int status;
  };
  const Case cases[] = {
      {"over the room left, its body never sent", post("/big", 600, false), 503},
      {"of unknown length",
       "POST /chunked HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n", 503},
      {"within the room left", post("/small", 400), 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client client(port());
    client.send(c.raw);
    auto answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), c.status);
    if (c.status == 503) {
      EXPECT_EQ((*answer)[bhttp::field::retry_after], "1");
    }
  }
  exchange.reset();
  Client again(port());
  again.send(post("/big", 600));
  reply = again.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "600");
}

TEST_F(HttpServerTest, MalformedRequestGets400AndTheServerGoesOn) {
  start(echo());
  for (std::string_view raw : {
           std::string_view("NONSENSE\r\n\r\n"),
           std::string_view("GET /a%zz HTTP/1.1\r\nHost: test\r\n\r\n"),
           std::string_view("GET /a%00 HTTP/1.1\r\nHost: test\r\n\r\n"),
           std::string_view("GET relative HTTP/1.1\r\nHost: test\r\n\r\n"),
           std::string_view("GET / HTTP/1.1\r\nNo colon here\r\n\r\n"),
           // Only chunked is a transfer coding we read, and folded lines are refused.
           std::string_view("POST /x HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip\r\n\r\nabc"),
           std::string_view("POST /x HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: gzip, "
                            "chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"),
           std::string_view("POST /x HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: "
                            "identity\r\nContent-Length: 3\r\n\r\nabc"),
           std::string_view("POST /x HTTP/1.1\r\nHost: test\r\nX-Long: one\r\n "
                            "two\r\nContent-Length: 3\r\n\r\nabc"),
           std::string_view("GET / HTTP/1.1\r\nHost: test\r\nX-A: b\r\n\tc\r\n\r\n"),
       }) {
    SCOPED_TRACE(raw);
    Client client(port());
    client.send(raw);
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 400);
    EXPECT_TRUE(client.closedByServer());
  }
  EXPECT_EQ(handled_, 0);

  Client client(port());
  client.send(get("/still"));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
}

TEST_F(HttpServerTest, OversizedHeaderGets431) {
  ServerOptions options;
  options.maxHeaderBytes = 1024;
  start(echo(), options);
  struct Case {
    std::size_t headerBytes;
    int status;
  };
  for (const Case c : {Case{500, 200}, Case{4000, 431}}) {
    SCOPED_TRACE(c.headerBytes);
    Client client(port());
    client.send(get("/", "X-Big: " + std::string(c.headerBytes, 'h') + "\r\n"));
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), c.status);
  }
  EXPECT_EQ(handled_, 1);
}

TEST_F(HttpServerTest, OversizedBodyGets413) {
  ServerOptions options;
  options.maxBodyBytes = 100;
  start(echo(), options);
  const std::string head = "POST /up HTTP/1.1\r\nHost: test\r\n";
  struct Case {
    std::string name, request;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"at the limit", head + "Content-Length: 100\r\n\r\n" + std::string(100, 'b'), 200,
       "POST /up 100"},
      {"one byte over", head + "Content-Length: 101\r\n\r\n" + std::string(101, 'b'), 413, ""},
      {"chunked at the limit",
       head + "Transfer-Encoding: chunked\r\n\r\n64\r\n" + std::string(100, 'b') + "\r\n0\r\n\r\n",
       200, "POST /up 100"},
      {"chunked over",
       head + "Transfer-Encoding: chunked\r\n\r\n96\r\n" + std::string(150, 'b') + "\r\n0\r\n\r\n",
       413, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(port());
    client.send(c.request);
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), c.status);
    if (c.status == 200) {
      EXPECT_EQ(reply->body(), c.body);
    }
  }
}

TEST_F(HttpServerTest, KeptExchangeIsAnsweredLaterFromAnotherThread) {
  std::promise<std::shared_ptr<Exchange>> kept;
  start([&kept](std::shared_ptr<Exchange> exchange) {
    if (exchange->request().path == "/later")
      kept.set_value(std::move(exchange));
    else
      exchange->respond(Response::text(200, "now"));
  });
  Client client(port());
  client.send(get("/later"));
  auto keptExchange = kept.get_future();
  ASSERT_EQ(keptExchange.wait_for(kWatchdog), std::future_status::ready);
  auto exchange = keptExchange.get();
  std::thread answerer([exchange] {
    exchange->respond(Response::text(202, "later"));
    exchange->respond(Response::text(200, "twice"));  // ignored
  });
  auto reply = client.receive();
  answerer.join();
  exchange.reset();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 202);
  EXPECT_EQ(reply->body(), "later");

  // The connection goes on with the next request, and the second answer never went out.
  client.send(get("/next"));
  reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "now");
}

TEST_F(HttpServerTest, HeadGetsHeadersWithoutBody) {
  std::mutex mutex;
  std::vector<std::string> methods;
  start([&](std::shared_ptr<Exchange> exchange) {
    {
      std::lock_guard lock(mutex);
      methods.push_back(exchange->request().method);
    }
    exchange->respond(Response::text(200, "hello world"));
  });
  Client client(port());
  client.send("HEAD / HTTP/1.1\r\nHost: test\r\n\r\n");
  auto head = client.receive(/*headOnly=*/true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->result_int(), 200);
  EXPECT_EQ((*head)[bhttp::field::content_length], "11");
  EXPECT_TRUE(head->body().empty());

  // A body sent after the HEAD answer would be read as the start of this one.
  client.send(get("/"));
  auto full = client.receive();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->body(), "hello world");
  std::lock_guard lock(mutex);
  EXPECT_EQ(methods, (std::vector<std::string>{"HEAD", "GET"}));
}

TEST_F(HttpServerTest, FailingHandlerGets500) {
  start([](std::shared_ptr<Exchange> exchange) {
    if (exchange->request().path == "/fail") throw std::runtime_error("broken");
    exchange->respond(Response::text(200, "fine"));
  });
  Client client(port());
  client.send(get("/fail"));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 500);
  client.send(get("/ok"));
  reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "fine");
}

}  // namespace
}  // namespace http
