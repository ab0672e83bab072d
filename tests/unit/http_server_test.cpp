#include "platform/http/Server.h"
#include "platform/http/TakenBytes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <array>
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
#include <set>
#include <sstream>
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

  // True when the server has closed the connection, within `wait`, and
  // sent nothing more.
  bool closedByServer(std::chrono::milliseconds wait = kWatchdog) {
    const beast::error_code result = readOne(wait);
    return result == net::error::eof || result == net::error::connection_reset;
  }
  // True when the connection is still open after `wait`, nothing sent on it.
  bool openAfter(std::chrono::milliseconds wait) {
    return readOne(wait) == net::error::operation_aborted;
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
  // Waits up to `wait` for a byte; what ended the wait (operation_aborted:
  // the wait, and the connection stays usable).
  beast::error_code readOne(std::chrono::milliseconds wait) {
    if (buffer_.size() != 0) return {};
    char byte = 0;
    beast::error_code result;
    net::steady_timer timer(ioc_, wait);
    timer.async_wait([&](beast::error_code ec) {
      if (!ec) stream_.socket().cancel();
    });
    stream_.socket().async_read_some(net::buffer(&byte, 1), [&](beast::error_code ec, std::size_t) {
      result = ec;
      timer.cancel();
    });
    run();
    return result;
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

  // A request from an address of its own, answered: with one I/O thread,
  // what was sent before it has been read by then.
  void settle() {
    if (!sync_) sync_ = std::make_unique<Client>(port(), "127.0.0.2");
    sync_->send(get("/sync"));
    ASSERT_TRUE(sync_->receive());
  }
  // A new connection may be taken in by the acceptor after a request of
  // another is read: each of these is served once first, so that from then
  // on the server reads them in the order their bytes are sent.
  void servedFirst(std::initializer_list<Client*> clients) {
    for (Client* client : clients) {
      client->send(get("/first"));
      ASSERT_TRUE(client->receive());
    }
  }

  // `count` new connections, each having asked for /keep.
  std::vector<std::unique_ptr<Client>> askingToBeKept(int count) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < count; ++i) {
      clients.push_back(std::make_unique<Client>(port()));
      clients.back()->send(get("/keep"));
    }
    return clients;
  }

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
  std::unique_ptr<Client> sync_;
  std::atomic<int> handled_{0};
};

// Sends `raw` and reads the answer: its body, or a note that none came.
std::string answerTo(Client& client, std::string_view raw) {
  client.send(raw);
  auto reply = client.receive();
  return reply ? reply->body() : "(no answer)";
}

// One I/O thread and a small room for bodies in memory.
ServerOptions smallRoom(std::uint64_t room, std::uint64_t share) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxBodyBytesInMemory = room;
  options.maxBodyBytesPerClient = share;
  return options;
}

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
      // A proxy that writes its own address with a port is still trusted.
      {"X-Forwarded-For: 203.0.113.9:4711, 10.0.0.7:8080\r\n", "203.0.113.9:4711"},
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
  EXPECT_EQ(secure, (std::vector<bool>{false, false, false, false, false, false, false, false, true,
                                       false}));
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

std::string post(std::string_view path, size_t length, std::string_view sent,
                 std::string_view extraHeaders = "") {
  return "POST " + std::string(path) + " HTTP/1.1\r\nHost: test\r\n" + std::string(extraHeaders) +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n" + std::string(sent);
}

// Of an address's connections, those whose request is not whole yet (a new
// one, a head begun, a body still coming) are capped more tightly: at the
// cap the longest-waiting of them gives way to the newcomer, so that one
// client cannot keep its neighbours at the same address out. Other addresses
// and trusted proxies are not held.
TEST_F(HttpServerTest, AtAnAddressesCapOfUnfinishedRequestsTheLongestWaitingGivesWay) {
  ServerOptions options;
  options.ioThreads = 1;  // the server sees the bytes in the order they were sent
  options.maxConnectionsPerAddress = 16;
  options.maxIncompleteRequestsPerAddress = 2;
  options.trustedProxies = {"127.0.0.9"};
  start(echo(), options);
  auto served = [](Client& client, std::string_view path) {
    client.send(get(path));
    auto reply = client.receive();
    return reply && reply->result_int() == 200;
  };
  Client keptSlow(port());
  ASSERT_TRUE(served(keptSlow, "/first"));
  Client sync(port(), "127.0.0.2");
  Client silent(port());
  Client heldBody(port());
  heldBody.send(post("/held", 10, "ab"));
  ASSERT_TRUE(served(sync, "/sync"));

  // A colleague's new connection: the silent one, waiting longest, gives way.
  Client colleague(port());
  EXPECT_TRUE(served(colleague, "/colleague"));
  EXPECT_TRUE(silent.closedByServer());
  // A kept-alive connection that begins its head slowly counts too: the held
  // body gives way to it, and it is served when its head is whole.
  Client silentToo(port());
  ASSERT_TRUE(served(sync, "/sync"));
  keptSlow.send("GET /sl");
  EXPECT_TRUE(heldBody.closedByServer());
  keptSlow.send("ow HTTP/1.1\r\nHost: test\r\n\r\n");
  auto slow = keptSlow.receive();
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->body(), "GET /slow 0");
  // Another address has its own share, and a trusted proxy none.
  std::vector<std::unique_ptr<Client>> silentElsewhere;
  for (const char* from : {"127.0.0.2", "127.0.0.2", "127.0.0.9", "127.0.0.9", "127.0.0.9"})
    silentElsewhere.push_back(std::make_unique<Client>(port(), from));
  for (auto& client : silentElsewhere) EXPECT_TRUE(served(*client, "/late"));
}

// Behind a trusted proxy a request counts under the client the proxy names,
// once its head is read: that client's unfinished requests are capped, not
// the proxy's, and not its other clients'.
TEST_F(HttpServerTest, BehindATrustedProxyTheCapsCountTheClientItNames) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxConnectionsPerAddress = 2;
  options.maxIncompleteRequestsPerAddress = 2;
  options.trustedProxies = {"127.0.0.9"};
  start(echo(), options);
  Client sync(port(), "127.0.0.2");
  auto settle = [&] {
    sync.send(get("/sync"));
    ASSERT_TRUE(sync.receive());
  };
  std::vector<std::unique_ptr<Client>> proxy;
  for (int i = 0; i < 4; ++i) proxy.push_back(std::make_unique<Client>(port(), "127.0.0.9"));
  const std::string one = "X-Forwarded-For: 203.0.113.5:4711\r\n";
  const std::string other = "X-Forwarded-For: 203.0.113.6\r\n";
  proxy[0]->send(post("/held", 4, "a", one));
  settle();
  proxy[1]->send(post("/held", 4, "b", "X-Forwarded-For: 203.0.113.5:5000\r\n"));
  settle();
  proxy[2]->send(post("/held", 4, "c", other));
  settle();
  proxy[3]->send(post("/held", 4, "d", one));
  EXPECT_TRUE(proxy[0]->closedByServer()) << "the named client's longest-waiting request";
  for (int i : {1, 2, 3}) {
    proxy[i]->send("xyz");
    auto reply = proxy[i]->receive();
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->body(), "POST /held 4") << i;
  }
}

// Sends `head` a byte at a time, then `filler` over and over (more header
// lines by default: the head never ends), until the server closes the
// connection; how long that took, or nothing when it did not close before
// `limit`.
std::optional<std::chrono::duration<double>> closedWhileTrickling(
    Client& client, std::string_view head, std::chrono::seconds limit,
    std::string_view filler = "X-Slow: 1\r\n") {
  const auto from = std::chrono::steady_clock::now();
  for (size_t i = 0; std::chrono::steady_clock::now() < from + limit; ++i) {
    const char byte = i < head.size() ? head[i] : filler[(i - head.size()) % filler.size()];
    if (!client.trySend(std::string_view(&byte, 1))) return std::chrono::steady_clock::now() - from;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::string chunkedPost(std::string_view path) {
  return "POST " + std::string(path) +
         " HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n";
}

// A request, head and body, must be whole soon after its first byte, however
// its bytes trickle, on a new connection and on a kept-alive one; a body
// that keeps the least rate has the time it needs, and only its own bytes
// count for it: a chunked body's framing, however much came, lengthens
// nothing; a connection that sends nothing waits its idle time as before.
TEST_F(HttpServerTest, ARequestMustBeWholeSoonAfterItsFirstByte) {
  ServerOptions options;
  options.requestSeconds = 1;
  options.minBodyBytesPerSecond = 1000;
  options.idleSeconds = 60;
  start(echo(), options);
  Client idle(port());
  // 60 KB of chunk extensions around 20 bytes of body: framing enough for
  // a minute at the least rate.
  std::string framed = chunkedPost("/framed");
  for (int i = 0; i < 20; ++i) framed += "1;" + std::string(3000, 'e') + "\r\nb\r\n";
  struct Case {
    const char* what;
    bool servedFirst;
    std::string begun;     // sent at once, before the trickle
    const char* trickled;  // then a byte at a time
    const char* filler;    // and this, over and over
  };
  const Case cases[] = {
      {"a head on a new connection", false, "", "GET /slow HTTP/1.1\r\n", "X-Slow: 1\r\n"},
      {"a head on a kept-alive connection", true, "", "GET /slow HTTP/1.1\r\n", "X-Slow: 1\r\n"},
      {"a body, its head whole", false,
       "POST /slow HTTP/1.1\r\nHost: test\r\nContent-Length: 100000\r\n\r\n", "", "b"},
      {"a chunked body's framing", false, framed, "1;", "e"},
      {"a chunked body's trailer", false, framed + "0\r\n", "", "X-Trailer: 1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client slow(port());
    if (c.servedFirst) {
      slow.send(get("/first"));
      ASSERT_TRUE(slow.receive());
    }
    if (!c.begun.empty()) slow.send(c.begun);
    // The deadline is one second, and a twentieth of a second more for the
    // body's twenty bytes a second.
    auto closedAfter = closedWhileTrickling(slow, c.trickled, std::chrono::seconds(10), c.filler);
    ASSERT_TRUE(closedAfter);
    EXPECT_GT(closedAfter->count(), 0.9);
    EXPECT_LT(closedAfter->count(), 2.5);
  }
  EXPECT_EQ(handled_, 1);

  // 6,000 bytes at 3,000 a second: three times the least rate, twice the
  // request's time.
  Client upload(port());
  upload.send(post("/upload", 6000, ""));
  for (int i = 0; i < 40; ++i) {
    upload.send(std::string(150, 'u'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto uploaded = upload.receive();
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->body(), "POST /upload 6000");

  idle.send(get("/idle"));
  auto reply = idle.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "GET /idle 0");
}

// The time a request has as the server ships: a head begun is closed some
// fifteen seconds after its first byte.
TEST_F(HttpServerTest, TheShippedRequestTimeIsFifteenSeconds) {
  start(echo());
  Client slow(port());
  auto closedAfter = closedWhileTrickling(slow, "GET /slow HTTP/1.1\r\n", std::chrono::seconds(25));
  ASSERT_TRUE(closedAfter);
  EXPECT_GT(closedAfter->count(), 14.5);
  EXPECT_LT(closedAfter->count(), 17.0);
}

// A route that takes no body answers at once, whatever the head declares,
// and the connection closes after the answer: nothing of the body is read
// or held.
TEST_F(HttpServerTest, ARouteThatTakesNoBodyAnswersAndCloses) {
  ServerOptions options;
  options.planBody = [](const Request& head) {
    BodyPlan plan;
    if (head.method != "POST" || head.path == "/nobody") plan.limit = 0;
    return plan;
  };
  start(echo(), options);
  const std::pair<const char*, std::string> cases[] = {
      {"a GET declaring a length", "GET / HTTP/1.1\r\nHost: test\r\nContent-Length: 65536\r\n\r\n"},
      {"a chunked GET", "GET / HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n"},
      {"a POST to a route without a body", post("/nobody", 65536, "")},
  };
  for (const auto& [what, raw] : cases) {
    SCOPED_TRACE(what);
    Client client(port());
    client.send(raw);
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
    EXPECT_FALSE(reply->keep_alive());
    EXPECT_TRUE(client.closedByServer());
  }
  EXPECT_EQ(handled_, 3);
}

// At the limit of connections a newcomer takes the place of a connection
// still receiving its request, the one that has waited longest for a byte
// first (slow with a head, holding a body back), and only then of one idle
// between requests; a connection whose request is being answered never gives
// way, and when all are busy the newcomer is told so.
TEST_F(HttpServerTest, AtTheLimitTheConnectionWaitingLongestGivesWay) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxConnections = 4;
  // No connection here ends by its own deadline: each close is the order's.
  options.requestSeconds = 60;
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
  Client idle(port());
  ASSERT_TRUE(served(idle, "/idle"));
  Client slowHead(port());
  slowHead.send("GET /half");
  Client heldBody(port());
  heldBody.send(post("/held", 10, "ab"));
  Client last(port());
  ASSERT_TRUE(served(last, "/last"));

  std::vector<std::unique_ptr<Client>> newcomers;
  const std::vector<Client*> order = {&slowHead, &heldBody, &idle};
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    newcomers.push_back(std::make_unique<Client>(port()));
    EXPECT_TRUE(served(*newcomers.back(), "/new"));
    EXPECT_TRUE(order[i]->closedByServer(std::chrono::seconds(2)));
    for (size_t later = i + 1; later < order.size(); ++later)
      EXPECT_TRUE(order[later]->openAfter(std::chrono::milliseconds(100))) << later;
  }

  // Four requests being answered: nobody gives way.
  last.send(get("/keep"));
  for (auto& c : newcomers) c->send(get("/keep"));
  for (int tries = 0;; ++tries) {
    {
      std::lock_guard lock(mutex);
      if (kept.size() == 4) break;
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

// A body's bytes are counted as they arrive, never from what its head
// declares, against its client's share and the server's room: one that does
// not fit is answered 503 with a time to come back, and the count comes back
// when the request that held it is gone. A body plan's hold is let go as
// soon as the answer is out, even while the exchange is still kept.
TEST_F(HttpServerTest, BodiesInMemoryAreCountedAsTheyArrive) {
  // One thread: a request's count is given back (its exchange let go)
  // before the next connection is read.
  ServerOptions options = smallRoom(1000, 700);
  std::weak_ptr<const void> hold;
  options.planBody = [&hold](const Request& head) {
    BodyPlan plan;
    auto held = std::make_shared<int>(0);
    if (head.path == "/keep") hold = held;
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
  auto status = [this](const char* from, const std::string& raw) {
    Client client(port(), from);
    client.send(raw);
    auto answer = client.receive();
    if (!answer) return 0;
    const int result = static_cast<int>(answer->result_int());
    if (result == 503) {
      EXPECT_EQ((*answer)[bhttp::field::retry_after], "1");
    }
    return result;
  };
  // Heads that declare bodies within their client's share, more than the
  // room in all, the bodies not sent yet.
  std::vector<std::unique_ptr<Client>> declared;
  for (int i = 0; i < 8; ++i) {
    declared.push_back(std::make_unique<Client>(port(), "127.0.0.5"));
    declared.back()->send(post("/held", 600, ""));
  }
  Client holder(port(), "127.0.0.3");
  holder.send(post("/keep", 600, std::string(600, 'b')));
  auto reply = holder.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "600");
  EXPECT_TRUE(hold.expired()) << "the plan's hold outlived the answer";
  auto keptExchange = kept.get_future();
  ASSERT_EQ(keptExchange.wait_for(kWatchdog), std::future_status::ready);
  auto exchange = keptExchange.get();

  struct Case {
    const char* what;
    const char* from;
    std::string raw;
    int status;
  };
  const std::string chunked =
      "POST /chunked HTTP/1.1\r\nHost: test\r\nTransfer-Encoding: chunked\r\n\r\n"
      "64\r\n" +
      std::string(100, 'c') + "\r\n0\r\n\r\n";
  const Case cases[] = {
      {"within the client's share", "127.0.0.3", post("/more", 100, std::string(100, 'b')), 200},
      {"over the client's share", "127.0.0.3", post("/more", 101, std::string(101, 'b')), 503},
      {"another client's, within the room", "127.0.0.4", post("/other", 400, std::string(400, 'o')),
       200},
      {"of unknown length, within the room", "127.0.0.4", chunked, 200},
      {"over the room", "127.0.0.4", post("/other", 401, std::string(401, 'o')), 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(status(c.from, c.raw), c.status);
  }
  exchange.reset();
  EXPECT_EQ(status("127.0.0.3", post("/big", 700, std::string(700, 'b'))), 200);
  // The declared bodies were never counted nor made to give way: each is
  // read whole when it comes.
  for (auto& client : declared) EXPECT_EQ(answerTo(*client, std::string(600, 'd')), "600");
}

// A chunk of `size` bytes of a chunked body.
std::string chunk(std::size_t size) {
  std::ostringstream out;
  out << std::hex << size << "\r\n" << std::string(size, 'c') << "\r\n";
  return out.str();
}

// A body in memory counts what its text takes, not its length: 500 bytes
// that came in five reads grew the text to 800, and leave less of the
// client's share than 500 that came in one piece.
TEST_F(HttpServerTest, ABodyCountsWhatItsTextTakes) {
  struct Case {
    const char* what;
    int reads;
    int moreStatus;  // of 300 bytes more from the same client meanwhile
  };
  const Case cases[] = {
      {"500 bytes in one piece", 1, 200},
      {"500 bytes in five reads of 100", 5, 503},
  };
  start(echo(), smallRoom(100000, 1000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client held(port(), "127.0.0.3");
    held.send(chunkedPost("/held"));
    for (int i = 0; i < c.reads; ++i) {
      held.send(chunk(500 / c.reads));
      settle();  // read before the next piece comes
    }
    Client more(port(), "127.0.0.3");
    more.send(post("/more", 300, std::string(300, 'm')));
    auto reply = more.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), c.moreStatus);
    EXPECT_EQ(answerTo(held, "0\r\n\r\n"), "POST /held 500");
  }
}

// When the room for bodies is full, the body that has waited longest for a
// byte gives way to a newcomer's, as connections do at the server's cap: a
// person's post is never refused for room that slow bodies hold.
TEST_F(HttpServerTest, WhenTheRoomIsFullTheSlowestBodyGivesWay) {
  start(echo(), smallRoom(1000, 700));
  Client slower(port(), "127.0.0.3");
  Client slow(port(), "127.0.0.4");
  servedFirst({&slower, &slow});
  slow.send(post("/held", 400, std::string(300, 's')));
  settle();
  slower.send(post("/held", 400, std::string(300, 's')));
  settle();
  Client person(port(), "127.0.0.5");
  EXPECT_EQ(answerTo(person, post("/click", 500, std::string(500, 'p'))), "POST /click 500");
  EXPECT_TRUE(slow.closedByServer(std::chrono::seconds(2)));
  EXPECT_EQ(answerTo(slower, std::string(100, 's')), "POST /held 400");
}

// Behind a trusted proxy each client it names has its own share of the room
// for bodies, not the proxy.
TEST_F(HttpServerTest, BehindATrustedProxyBodiesCountUnderTheClientItNames) {
  ServerOptions options = smallRoom(10000, 700);
  options.trustedProxies = {"127.0.0.9"};
  start(echo(), options);
  const std::string one = "X-Forwarded-For: 203.0.113.5\r\n";
  const std::string other = "X-Forwarded-For: 203.0.113.6\r\n";
  Client first(port(), "127.0.0.9");
  Client second(port(), "127.0.0.9");
  Client overShare(port(), "127.0.0.9");
  servedFirst({&first, &second, &overShare});
  first.send(post("/held", 700, std::string(600, 'a'), one));
  settle();
  second.send(post("/held", 700, std::string(600, 'b'), other));
  settle();
  overShare.send(post("/more", 200, std::string(200, 'c'), one));
  auto refused = overShare.receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result_int(), 503) << "over its client's share";
  for (Client* client : {&first, &second})
    EXPECT_EQ(answerTo(*client, std::string(100, 'z')), "POST /held 700");
}

// A client on a plain socket that takes its answer at a pace of its own. Its
// small receive buffer keeps what the kernel takes for it small.
class Reader {
 public:
  explicit Reader(std::uint16_t port, const char* from = "127.0.0.1")
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const int small = 8 * 1024;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &address.sin_addr);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { ::close(fd_); }

  void send(std::string_view raw) {
    EXPECT_EQ(::send(fd_, raw.data(), raw.size(), MSG_NOSIGNAL), static_cast<ssize_t>(raw.size()));
  }
  // Sends `ask` over and over, reading nothing, until the server has stopped
  // reading for a second: its answers fill every buffer between.
  void askUntilTheServerStopsReading(std::string_view ask) {
    for (int i = 0; i < 1'000'000; ++i) {
      if (::send(fd_, ask.data(), ask.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return;
      pollfd room{fd_, POLLOUT, 0};
      if (::poll(&room, 1, 1000) <= 0) return;
    }
    ADD_FAILURE() << "the server read every ask";
  }
  // Takes what has come, up to `most` bytes; false when the connection ended.
  bool take(std::size_t most) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(ms(kWatchdog))) <= 0) return false;
    std::string piece(most, '\0');
    const ssize_t n = ::recv(fd_, piece.data(), most, 0);
    if (n <= 0) return false;
    taken_.append(piece, 0, static_cast<std::size_t>(n));
    return true;
  }
  // Takes all the kernel holds for it now, and what comes as it takes.
  void takeWhatHasCome() {
    std::string piece(64 * 1024, '\0');
    for (;;) {
      const ssize_t n = ::recv(fd_, piece.data(), piece.size(), MSG_DONTWAIT);
      if (n <= 0) return;
      taken_.append(piece, 0, static_cast<std::size_t>(n));
    }
  }
  // Whether the server ended the connection within `limit`, nothing taken.
  bool endedWithin(std::chrono::milliseconds limit) {
    pollfd waiting{fd_, POLLRDHUP, 0};
    return ::poll(&waiting, 1, static_cast<int>(limit.count())) > 0 &&
           (waiting.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  }
  // Takes what has come, one read of `most` bytes at most, waiting up to
  // `wait` for it; false when the connection ended.
  bool takeWithin(std::size_t most, std::chrono::milliseconds wait) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(wait.count())) <= 0) return true;
    std::string piece(most, '\0');
    const ssize_t n = ::recv(fd_, piece.data(), most, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (n > 0) taken_.append(piece, 0, static_cast<std::size_t>(n));
    return true;
  }
  // Whether it has taken an answer with `bodyBytes` of body whole.
  bool tookWhole(std::size_t bodyBytes) const {
    const auto head = taken_.find("\r\n\r\n");
    return head != std::string::npos && taken_.size() >= head + 4 + bodyBytes;
  }
  // Takes the whole answer at about `rate` bytes a second, `readSize` at a
  // time at most; false when the connection ended first.
  bool takeAnswer(std::size_t bodyBytes, std::size_t rate, std::size_t readSize = 8 * 1024) {
    const auto from = std::chrono::steady_clock::now();
    for (;;) {
      if (tookWhole(bodyBytes)) return true;
      if (!take(readSize)) return false;
      std::this_thread::sleep_until(
          from + std::chrono::duration<double>(static_cast<double>(taken_.size()) / rate));
    }
  }
  const std::string& taken() const { return taken_; }
  std::uint16_t localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }

 private:
  static long ms(std::chrono::seconds s) {
    return static_cast<long>(std::chrono::milliseconds(s).count());
  }
  int fd_;
  std::string taken_;
};

// Holds the thread that runs a handler (with one I/O thread, the server's
// I/O) until released.
class Gate {
 public:
  void hold() {
    held_.set_value();
    released_.get_future().wait_for(kWatchdog);
  }
  bool waitHeld() { return held_.get_future().wait_for(kWatchdog) == std::future_status::ready; }
  void release() { released_.set_value(); }

 private:
  std::promise<void> held_;
  std::promise<void> released_;
};

// Keeps the exchanges it is given unanswered while it lives: their
// connections are being answered all that while.
class Keeper {
 public:
  ~Keeper() {
    std::lock_guard lock(mutex_);
    kept_.clear();
  }
  void keep(std::shared_ptr<Exchange> exchange) {
    std::lock_guard lock(mutex_);
    kept_.push_back(std::move(exchange));
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return kept_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Exchange>> kept_;
};

// Waits for `condition`, at most `limit`.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::steady_clock::duration limit = kWatchdog) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The inodes of the sockets this process holds for connections to `port`,
// the server's, from `peerPort` or any: sockets with it as their local port
// that a descriptor of this process refers to (one still in the listen queue,
// or closed, has none).
std::vector<std::string> serverSocketInodes(std::uint16_t port, std::uint16_t peerPort = 0) {
  // Other processes may have sockets of the same port number on other
  // loopback addresses.
  std::set<std::string> ours;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
    if (target.starts_with("socket:[")) ours.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the titles
  std::vector<std::string> inodes;
  const auto portOf = [](const std::string& address) {
    const auto colon = address.find(':');
    return colon == std::string::npos ? 0 : std::stoul(address.substr(colon + 1), nullptr, 16);
  };
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (state == "0A" || !ours.contains(inode) || portOf(local) != port) continue;
    if (peerPort == 0 || portOf(remote) == peerPort) inodes.push_back(inode);
  }
  return inodes;
}
int serverSockets(std::uint16_t port) {
  return static_cast<int>(serverSocketInodes(port).size());
}

// What the server has done with an answer, read from its kernel's counters.
struct ServerWrites {
  std::uint64_t written = 0;       // by the server into its kernel
  std::uint64_t sent = 0;          // put on the wire by its kernel
  std::uint64_t acknowledged = 0;  // taken by the client's kernel
};

// The server's socket of the connection from `peerPort`: its descriptor is
// this process's. Found once; its counters are read as often as needed.
class ServerSocket {
 public:
  ServerSocket(std::uint16_t port, std::uint16_t peerPort) {
    // The kernel's table is read in pieces while other sockets come and go:
    // a line may be missed, or seen twice.
    for (int tries = 0; tries < 20 && descriptor_ < 0; ++tries) {
      if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const auto inodes = serverSocketInodes(port, peerPort);
      if (inodes.empty() || std::any_of(inodes.begin(), inodes.end(),
                                        [&](const auto& inode) { return inode != inodes.front(); }))
        continue;
      const std::string target = "socket:[" + inodes.front() + "]";
      for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) != target) continue;
        descriptor_ = std::stoi(entry.path().filename().string());
        target_ = target;
        break;
      }
    }
  }
  // False once the server has closed it (its descriptor may be another's).
  bool open() const {
    std::error_code ignored;
    return descriptor_ >= 0 &&
           std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor_), ignored) ==
               target_;
  }
  // Whether the kernel would take more of what the server writes.
  bool mayWrite() const {
    pollfd room{descriptor_, POLLOUT, 0};
    return open() && ::poll(&room, 1, 0) > 0 && (room.revents & POLLOUT) != 0;
  }
  std::optional<ServerWrites> writes() const {
    if (!open()) return std::nullopt;
    const auto taken = takenBytes(descriptor_);
    int held = 0;  // what its kernel holds, unsent or not acknowledged
    if (!taken || ::ioctl(descriptor_, SIOCOUTQ, &held) != 0) return std::nullopt;
    return ServerWrites{taken->acknowledged + static_cast<std::uint64_t>(held), taken->sent,
                        taken->acknowledged};
  }

 private:
  int descriptor_ = -1;
  std::string target_;
};

// Has `reader` take what has come of its answer (`bodyBytes` of body),
// `readSize` at a time, until the server can see that its client takes it:
// the client's kernel acknowledged bytes that were not on the wire before,
// and the server wrote more of the answer. A reader the test feeds so is seen
// taking whenever the test says, however slowly the machine runs; false when
// the connection ended first.
bool feed(Reader& reader, const ServerSocket& server, std::size_t bodyBytes, std::size_t readSize) {
  const auto before = server.writes();
  const auto until = std::chrono::steady_clock::now() + kWatchdog;
  while (before && !reader.tookWhole(bodyBytes)) {
    const auto now = server.writes();
    if (!now || std::chrono::steady_clock::now() > until) return false;
    if (now->acknowledged > before->sent && now->written > before->written) return true;
    if (!reader.takeWithin(readSize, std::chrono::milliseconds(10))) return false;
  }
  return before.has_value();
}

// A big answer in memory or from a file, and a small one.
struct BigAnswers {
  TempFile file;
  std::string text = std::string(4 * 1024 * 1024, 't');
  // A text the handler keeps too, as a cache of files does.
  std::shared_ptr<const std::string> kept = std::make_shared<const std::string>(text.size(), 'k');
  BigAnswers() { std::ofstream(file.path, std::ios::binary) << std::string(text.size(), 'f'); }
  Handler handler() {
    return [this](std::shared_ptr<Exchange> exchange) {
      const std::string& path = exchange->request().path;
      if (path == "/file") {
        Response r;
        r.file = FileBody::open(file.path.string());
        exchange->respond(std::move(r));
      } else if (path == "/kept") {
        Response r;
        r.body = kept;
        exchange->respond(std::move(r));
      } else {
        exchange->respond(Response::text(200, path == "/text" ? text : "small"));
      }
    };
  }
};

// An answer must be taken within answerSeconds of its first byte, stretched
// while its client takes it at the least rate: a client that reads nothing
// or a byte a second is cut off (reset, so that the kernel drops what it
// holds for it), one reading at a fair rate gets the whole answer.
TEST_F(HttpServerTest, AnAnswerMustBeTakenSoonAfterItsFirstByte) {
  BigAnswers answers;
  ServerOptions options;
  options.answerSeconds = 1;
  options.minAnswerBytesPerSecond = 256 * 1024;
  options.idleSeconds = 60;
  start(answers.handler(), options);
  struct Case {
    const char* what;
    const char* path;
    std::size_t rate;  // bytes a second; 0: nothing read
    bool whole;
    bool again = false;  // asked for again and again
  };
  const Case cases[] = {
      {"in memory, nothing read", "/text", 0, false},
      {"a file, nothing read", "/file", 0, false},
      {"a file read a byte a second", "/file", 1, false},
      {"small answers asked for again and again, nothing read", "/small", 0, false, true},
      {"in memory, read at a fair rate", "/text", 4 * 1024 * 1024, true},
      {"a file read at a fair rate", "/file", 4 * 1024 * 1024, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reader reader(port());
    // Asked again and again, the last answer began as the server stopped
    // reading, a second before the asking ends.
    if (c.again) reader.askUntilTheServerStopsReading(get(c.path));
    const auto from = std::chrono::steady_clock::now() - std::chrono::seconds(c.again ? 1 : 0);
    if (!c.again) reader.send(get(c.path));
    if (c.whole) {
      EXPECT_TRUE(reader.takeAnswer(answers.text.size(), c.rate));
      EXPECT_FALSE(reader.endedWithin(std::chrono::milliseconds(0))) << "kept alive";
      continue;
    }
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() - from < std::chrono::seconds(10)) {
      if (c.rate > 0) {
        ASSERT_TRUE(reader.take(1));
      }
      ended = reader.endedWithin(std::chrono::milliseconds(1000));
    }
    ASSERT_TRUE(ended);
    const std::chrono::duration<double> after = std::chrono::steady_clock::now() - from;
    // A second, and what the kernel took for the client at the least rate.
    EXPECT_GT(after.count(), 0.9);
    EXPECT_LT(after.count(), 4.0);
  }
  Client client(port());
  client.send(get("/small"));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "small");
}

// At the server's cap an answer whose client took nothing of it for a while
// gives way before a request still coming; one being taken never does. The
// stall is certain (the server wrote nothing more of it for longer than the
// stall window) and the answer being taken is fed by the test, its taking
// seen by the server just before each newcomer, however busy the machine.
TEST_F(HttpServerTest, AtTheCapAStalledAnswerGivesWayFirst) {
  BigAnswers answers;
  ServerOptions options;
  options.ioThreads = 1;
  options.maxConnections = 4;
  options.answerStalledSeconds = 2;
  options.answerSeconds = 60;
  options.requestSeconds = 60;  // the slow head is slow, never late
  start(answers.handler(), options);
  Client idle(port());
  idle.send(get("/small"));
  ASSERT_TRUE(idle.receive());
  Reader slowHead(port());
  slowHead.send("GET /half");
  // Clients of their own, each within its share of the answers' room.
  Reader moving(port(), "127.0.0.3");
  moving.send(get("/text"));
  Reader stalled(port(), "127.0.0.4");
  stalled.send(get("/text"));
  ASSERT_TRUE(stalled.take(16));
  ASSERT_TRUE(stalled.taken().starts_with("HTTP/1.1 200")) << stalled.taken();
  const ServerSocket movingSocket(port(), moving.localPort());
  const auto feedMoving = [&] { return feed(moving, movingSocket, answers.text.size(), 8 * 1024); };
  // The stalled answer's last write is longer ago than the stall window.
  const auto stallWindow = std::chrono::seconds(options.answerStalledSeconds);
  const ServerSocket stalledSocket(port(), stalled.localPort());
  std::optional<std::uint64_t> lastWritten;
  auto writtenAt = std::chrono::steady_clock::now();
  for (const auto until = writtenAt + kWatchdog;
       std::chrono::steady_clock::now() - writtenAt < stallWindow + std::chrono::milliseconds(500);
       std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the stalled answer kept moving";
    ASSERT_TRUE(feedMoving());
    const auto writes = stalledSocket.writes();
    ASSERT_TRUE(writes) << "the stalled answer ended";
    if (writes->written != lastWritten) {
      lastWritten = writes->written;
      writtenAt = std::chrono::steady_clock::now();
    }
  }

  ASSERT_TRUE(feedMoving());
  Client first(port());
  first.send(get("/small"));
  ASSERT_TRUE(first.receive());
  EXPECT_TRUE(stalled.endedWithin(std::chrono::seconds(10)));
  EXPECT_FALSE(slowHead.endedWithin(std::chrono::milliseconds(200)));
  ASSERT_TRUE(feedMoving());
  Client second(port());
  second.send(get("/small"));
  ASSERT_TRUE(second.receive());
  EXPECT_TRUE(slowHead.endedWithin(std::chrono::seconds(10)));
  EXPECT_TRUE(moving.takeAnswer(answers.text.size(), answers.text.size()))
      << "the answer being taken gave way after " << moving.taken().size() << " bytes";
}

// What answers hold until their clients take them is counted against the
// client's share: beside one answer of any size a second that does not fit,
// however small, is answered 503 with a time to come back, another client's
// is not, and the share comes back when the first goes.
TEST_F(HttpServerTest, AnswersNotYetTakenAreCountedInTheirClientsShare) {
  BigAnswers answers;
  ServerOptions options;
  options.maxAnswerBytesPerClient = 1024 * 1024;
  start(answers.handler(), options);
  auto status = [this](const char* from, const char* path) {
    Client client(port(), from);
    client.send(get(path));
    auto answer = client.receive();
    if (!answer) return 0;
    if (answer->result_int() == 503) {
      EXPECT_EQ((*answer)[bhttp::field::retry_after], "1");
      EXPECT_FALSE(answer->keep_alive());
    }
    return static_cast<int>(answer->result_int());
  };
  auto unread = std::make_unique<Reader>(port(), "127.0.0.3");
  unread->send(get("/text"));
  ASSERT_TRUE(unread->take(1));  // its answer is out
  EXPECT_EQ(status("127.0.0.3", "/text"), 503);
  EXPECT_EQ(status("127.0.0.3", "/small"), 503);
  EXPECT_EQ(status("127.0.0.4", "/text"), 200);
  unread.reset();
  int again = 0;
  for (int tries = 0; tries < 100 && again != 200; ++tries) {
    again = status("127.0.0.3", "/text");
    if (again != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(again, 200) << "the share never came back";
}

// Of a file, or of a text others keep too (a cache's), an answer holds only
// the piece the kernel may hold until its client takes it: beside one such
// answer a second of the same size fits its client's share, where a text of
// its own that size would not.
TEST_F(HttpServerTest, AFileOrATextKeptElsewhereHoldsOnlyThePieceTheKernelHolds) {
  BigAnswers answers;
  ServerOptions options;
  options.maxAnswerBytesPerClient = 1024 * 1024;
  start(answers.handler(), options);
  for (const char* path : {"/kept", "/file"}) {
    SCOPED_TRACE(path);
    Reader unread(port(), "127.0.0.3");
    unread.send(get(path));
    ASSERT_TRUE(unread.take(1));  // its answer is out
    Client again(port(), "127.0.0.3");
    again.send(get(path));
    auto answer = again.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), 200);
    EXPECT_EQ(answer->body().size(), answers.text.size());
    Client own(port(), "127.0.0.3");
    own.send(get("/text"));
    answer = own.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result_int(), 503) << "a text of its own counts whole";
  }
}

// Many connections of a few clients ask for a script of 57 KB again and
// again and read nothing: each client holds at most its share of the room
// for answers, and when the room is full theirs give way, so that another
// client's log-in page and click are answered.
TEST_F(HttpServerTest, UnreadSmallAnswersNeverKeepAPersonsAnswersOut) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxAnswerBytesInMemory = 1024 * 1024;
  options.maxAnswerBytesPerClient = 768 * 1024;
  const std::string script(57 * 1024, 's');
  const std::string page(85 * 1024, 'p');
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        const std::string& path = exchange->request().path;
        exchange->respond(Response::text(200, path == "/script.js" ? script
                                              : path == "/"        ? page
                                                                   : "clicked"));
      },
      options);
  std::string asks;
  for (int i = 0; i < 8; ++i) asks += get("/script.js");
  std::vector<std::unique_ptr<Reader>> flood;
  for (const char* from : {"127.0.0.10", "127.0.0.11"}) {
    for (int i = 0; i < 32; ++i) {
      flood.push_back(std::make_unique<Reader>(port(), from));
      flood.back()->send(asks);
    }
  }
  settle();
  Client person(port(), "127.0.0.3");
  person.send(get("/"));
  auto reply = person.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
  EXPECT_EQ(reply->body().size(), page.size());
  EXPECT_EQ(answerTo(person, post("/click", 2, "{}")), "clicked");
}

// Behind a trusted proxy every answer counts under the client the proxy
// names, a GET's as a POST's: one client there asking again and again and
// reading nothing holds its own share, and the others behind the same proxy
// are answered.
TEST_F(HttpServerTest, BehindATrustedProxyAnswersCountUnderTheClientItNames) {
  ServerOptions options;
  options.ioThreads = 1;
  options.trustedProxies = {"127.0.0.9"};
  options.maxAnswerBytesPerClient = 64 * 1024;
  const std::string script(57 * 1024, 's');
  start([&](std::shared_ptr<Exchange> exchange) { exchange->respond(Response::text(200, script)); },
        options);
  const std::string flooder = "X-Forwarded-For: 203.0.113.5\r\n";
  std::vector<std::unique_ptr<Reader>> unread;
  for (int i = 0; i < 16; ++i) {
    unread.push_back(std::make_unique<Reader>(port(), "127.0.0.9"));
    unread.back()->send(get("/vendor/script.js", flooder));
  }
  ASSERT_TRUE(unread.back()->take(1));  // the last ask was answered or refused
  for (const char* named : {"203.0.113.6", "203.0.113.7"}) {
    SCOPED_TRACE(named);
    Client other(port(), "127.0.0.9");
    other.send(get("/", "X-Forwarded-For: " + std::string(named) + "\r\n"));
    auto reply = other.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 200);
  }
  Client more(port(), "127.0.0.9");
  more.send(get("/vendor/script.js", flooder));
  auto refused = more.receive();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->result_int(), 503) << "the flooding client holds its own share";
}

// A streamed answer cut while one of its pieces is being written (its
// client's share would be passed by the next) ends cleanly: the piece stays
// until its write ends, the connection closes, and the server goes on.
TEST_F(HttpServerTest, AStreamCutWhileAPieceIsWrittenEndsCleanly) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxAnswerBytesPerClient = 1024 * 1024;
  const std::string megabyte(1024 * 1024, 'm');
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path != "/stream") {
          exchange->respond(Response::text(
              200, exchange->request().path == "/megabyte" ? megabyte : std::string("small")));
          return;
        }
        exchange->beginStream(200, {{"Content-Type", "text/plain"}});
        exchange->writeChunk(megabyte);
        exchange->endStream();
      },
      options);
  Reader holder(port(), "127.0.0.3");
  holder.send(get("/megabyte"));
  ASSERT_TRUE(holder.take(1));  // its answer waits, nearly all of the share
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Reader streamed(port(), "127.0.0.3");
    streamed.send(get("/stream"));
    EXPECT_TRUE(streamed.endedWithin(std::chrono::seconds(10)));
  }
  Client other(port(), "127.0.0.4");
  EXPECT_EQ(answerTo(other, get("/small")), "small");
}

// A closed connection takes nothing more into its client's count: the
// pieces of a stream whose connection closed (here at its idle time between
// pieces) go nowhere, even one its handler writes on the connection's own
// I/O thread, which another request then holds. Its client's next answer,
// on the other thread meanwhile, is not refused for them; and once every
// connection is gone an answer as large as the room fits again.
TEST_F(HttpServerTest, AClosedConnectionTakesNoMoreIntoTheLedger) {
  ServerOptions options;
  options.ioThreads = 2;  // connections go to each in turn
  options.idleSeconds = 1;
  options.maxAnswerBytesInMemory = 1024 * 1024;
  options.maxAnswerBytesPerClient = 256 * 1024;
  const std::string piece(200 * 1024, 'p');
  const std::string answer(200 * 1024, 'a');
  const std::string roomful(768 * 1024, 'r');
  Gate gate;
  std::shared_ptr<Exchange> stream;  // touched on the first I/O thread only
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        const std::string& path = exchange->request().path;
        if (path == "/stream") {
          exchange->beginStream(200, {{"Content-Type", "text/plain"}});
          stream = std::move(exchange);
        } else if (path == "/hold") {
          stream->writeChunk(piece);
          gate.hold();
          stream.reset();
          exchange->respond(Response::text(200, "held"));
        } else {
          exchange->respond(Response::text(200, path == "/roomful" ? roomful : answer));
        }
      },
      options);
  Reader streamed(port(), "127.0.0.3");  // the first thread's
  streamed.send(get("/stream"));
  ASSERT_TRUE(streamed.take(1));
  ASSERT_TRUE(streamed.endedWithin(kWatchdog)) << "the stream outlived its idle time";
  Client other(port(), "127.0.0.5");   // the second's
  Client holder(port(), "127.0.0.4");  // the first's, held
  holder.send(get("/hold"));
  ASSERT_TRUE(gate.waitHeld());
  Client sameClient(port(), "127.0.0.3");  // the second's
  sameClient.send(get("/answer"));
  auto reply = sameClient.receive();
  gate.release();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200) << "refused for a closed connection's piece";
  EXPECT_EQ(reply->body().size(), answer.size());
  ASSERT_TRUE(holder.receive());  // the stream's exchange is gone
  // The others close at their idle time.
  ASSERT_TRUE(waitFor([&] { return serverSockets(port()) == 0; }));
  Client newcomer(port(), "127.0.0.6");
  newcomer.send(get("/roomful"));
  auto roomfulReply = newcomer.receive();
  ASSERT_TRUE(roomfulReply);
  EXPECT_EQ(roomfulReply->result_int(), 200) << "the room never came back";
}

// A client taking its answer is never cut however full the room is and
// however often newcomers need its place, whether it takes a little at a
// time or in bursts with pauses shorter than the stall window between them:
// whether an answer is being taken is judged by what its client took within
// the stall window, not by whether the kernel has room at one instant, nor
// by what it took in the last second. The test feeds the reader, each time
// until the server can see it took some; the newcomers' own answers, never
// read, give way.
TEST_F(HttpServerTest, AnAnswerItsClientIsTakingIsNeverCut) {
  struct Case {
    const char* what;
    int stalledSeconds;
    std::size_t readSize;
    // Between the reader's takes; a newcomer comes 3/4 of the way through.
    std::chrono::milliseconds pause;
    int rounds;  // 0: until the answer is whole
  };
  const Case cases[] = {
      {"a little at a time", 2, 1024, std::chrono::milliseconds(0), 0},
      {"in bursts every 2 s", 5, 64 * 1024, std::chrono::milliseconds(2000), 3},
  };
  const std::string answer(768 * 1024, 'a');
  const std::string newcomers(200 * 1024, 'n');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServerOptions options;
    options.ioThreads = 1;
    options.maxAnswerBytesInMemory = 1024 * 1024;
    options.maxAnswerBytesPerClient = 1024 * 1024;
    options.answerStalledSeconds = c.stalledSeconds;
    options.answerSeconds = 60;
    start(
        [&](std::shared_ptr<Exchange> exchange) {
          exchange->respond(
              Response::text(200, exchange->request().path == "/taken" ? answer : newcomers));
        },
        options);
    Reader reader(port(), "127.0.0.3");
    reader.send(get("/taken"));
    ASSERT_TRUE(reader.take(1));
    const ServerSocket readerSocket(port(), reader.localPort());
    std::vector<std::unique_ptr<Reader>> unread;
    int served = 0;
    for (int round = 0; c.rounds == 0 ? !reader.tookWhole(answer.size()) : round < c.rounds;
         ++round) {
      const auto tookAt = std::chrono::steady_clock::now();
      ASSERT_TRUE(feed(reader, readerSocket, answer.size(), c.readSize))
          << "the answer being taken was cut after " << reader.taken().size() << " bytes";
      std::this_thread::sleep_until(tookAt + c.pause * 3 / 4);
      const std::string from = "127.0.1." + std::to_string(round % 250 + 1);
      unread.push_back(std::make_unique<Reader>(port(), from.c_str()));
      unread.back()->send(get("/newcomer"));
      if (unread.back()->take(16) && unread.back()->taken().starts_with("HTTP/1.1 200")) ++served;
      if (unread.size() > 16) unread.erase(unread.begin());
      std::this_thread::sleep_until(tookAt + c.pause);
    }
    EXPECT_TRUE(reader.takeAnswer(answer.size(), answer.size()))
        << "the answer being taken was cut after " << reader.taken().size() << " bytes";
    EXPECT_GT(served, 0);
  }
}

// Answers of one piece the kernel did not take whole wait in the ledger like
// any other, and those told to give way to a newcomer close: the connections
// of the client holding most end, not only their count. Their client takes
// nothing; the person's answer is larger than what the kernels go on taking
// of theirs can leave free, so that some must give way to it. Told a second
// after their first bytes, long after the kernels stopped taking them by
// themselves, they are judged within about a second (ten allowed here).
TEST_F(HttpServerTest, OnePieceAnswersToldToGiveWayClose) {
  ServerOptions options;
  options.ioThreads = 1;  // the answers are offered before the newcomer is read
  options.maxAnswerBytesInMemory = 1024 * 1024;
  options.maxAnswerBytesPerClient = 1024 * 1024;
  options.answerSeconds = 300;  // none ends by its own deadline here
  const std::string first(8 * 1024, 'f');
  const std::string piece(60 * 1024, 'p');
  const std::string page(300 * 1024, 'q');
  std::array<std::atomic<bool>, 96> asked{};
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        const std::string& path = exchange->request().path;
        if (path == "/first") {
          exchange->respond(Response::text(200, first));
          return;
        }
        if (!path.starts_with("/piece/")) {
          exchange->respond(Response::text(200, page));
          return;
        }
        asked.at(std::stoul(path.substr(7))) = true;
        exchange->respond(Response::text(200, piece));
      },
      options);
  // The kernels take a first answer whole; the one behind it meets their
  // buffers full, so that only its first offer can put it in the lines.
  std::vector<std::unique_ptr<Reader>> holding;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    holding.push_back(std::make_unique<Reader>(port(), "127.0.0.3"));
    holding.back()->send(get("/first") + get("/piece/" + std::to_string(i)));
  }
  // Each has asked for its piece, or was refused as busy and ended.
  ASSERT_TRUE(waitFor([&] {
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (!asked[i] && !holding[i]->endedWithin(std::chrono::milliseconds(0))) return false;
    return true;
  }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Client person(port(), "127.0.0.4");
  person.send(get("/page"));
  auto reply = person.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result_int(), 200);
  // One refused as busy ends too: it says so, after its first answer.
  auto gaveWay = [](Reader& reader) {
    if (!reader.endedWithin(std::chrono::milliseconds(0))) return false;
    reader.takeWhatHasCome();
    return reader.taken().find("HTTP/1.1 503") == std::string::npos;
  };
  EXPECT_TRUE(waitFor(
      [&] {
        return std::any_of(holding.begin(), holding.end(),
                           [&](const std::unique_ptr<Reader>& reader) { return gaveWay(*reader); });
      },
      std::chrono::seconds(10)))
      << "nobody told to give way closed within ten seconds";
}

// A one-piece answer the kernel took part of holds only what is left of it:
// a client whose one-piece answers were mostly taken by the kernels gets its
// next one, where the same answers held whole would pass its share.
TEST_F(HttpServerTest, AOnePieceAnswerHoldsOnlyWhatTheKernelLeft) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxAnswerBytesInMemory = 1024 * 1024;
  // What two pieces leave and a whole piece fit; three whole pieces do not.
  options.maxAnswerBytesPerClient = 144 * 1024;
  options.answerSeconds = 300;
  const std::string first(8 * 1024, 'f');
  const std::string piece(60 * 1024, 'p');
  std::atomic<int> offered{0};
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/first") {
          exchange->respond(Response::text(200, first));
          return;
        }
        exchange->respond(Response::text(200, piece));  // offered on this thread
        ++offered;
      },
      options);
  // The kernels take a first answer whole and part of the piece behind it.
  std::vector<std::unique_ptr<Reader>> holding;
  for (int i = 0; i < 2; ++i) {
    holding.push_back(std::make_unique<Reader>(port(), "127.0.0.3"));
    holding.back()->send(get("/first") + get("/piece"));
  }
  ASSERT_TRUE(waitFor([&] { return offered == 2; }));
  for (const auto& reader : holding) {
    const auto writes = ServerSocket(port(), reader->localPort()).writes();
    ASSERT_TRUE(writes);
    ASSERT_LT(writes->written, first.size() + piece.size()) << "the kernel took the piece whole";
  }
  Reader next(port(), "127.0.0.3");
  next.send(get("/piece"));
  ASSERT_TRUE(next.take(16));
  EXPECT_TRUE(next.taken().starts_with("HTTP/1.1 200")) << next.taken();
}

// An answer offered to the kernel in one piece has the answer's time, not
// the idle one, however much of it the kernel took: asked for again and
// again and never read, the connection ends long before its idle time.
TEST_F(HttpServerTest, AnAnswerOfOnePieceHasTheAnswersTime) {
  ServerOptions options;
  options.answerSeconds = 1;
  options.minAnswerBytesPerSecond = 1024 * 1024;
  options.idleSeconds = 60;
  start(
      [](std::shared_ptr<Exchange> exchange) {
        exchange->respond(Response::text(200, std::string(60 * 1024, 'a')));
      },
      options);
  Reader reader(port());
  reader.askUntilTheServerStopsReading(get("/near-a-piece"));
  EXPECT_TRUE(reader.endedWithin(std::chrono::seconds(30)));
}

// A connection told to give way while its answer waited untaken stays when
// its client has begun taking the answer by the time it would close: the
// answer arrives whole.
TEST_F(HttpServerTest, AGiveWayNeverCutsAnAnswerItsClientHasBegunTaking) {
  BigAnswers answers;
  const Handler serve = answers.handler();
  Gate gate;
  ServerOptions options;
  options.ioThreads = 2;  // connections go to each in turn
  // The big answer fits, and a megabyte beside it does not.
  options.maxAnswerBytesInMemory = 5632 * 1024;
  options.answerSeconds = 60;
  const std::string megabyte(1024 * 1024, 'm');
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/hold") gate.hold();
        if (exchange->request().path == "/megabyte")
          exchange->respond(Response::text(200, megabyte));
        else
          serve(std::move(exchange));
      },
      options);
  Reader taker(port(), "127.0.0.3");  // the first thread's
  taker.send(get("/text"));
  ASSERT_TRUE(taker.take(1));
  Client other(port());  // the second's
  ASSERT_EQ(answerTo(other, get("/small")), "small");
  Client holder(port());  // the first's, held
  holder.send(get("/hold"));
  ASSERT_TRUE(gate.waitHeld());
  // The second thread's newcomer fills the room: the taker's answer, the
  // largest, is told to give way, its close held behind the handler.
  Client newcomer(port(), "127.0.0.4");
  EXPECT_EQ(answerTo(newcomer, get("/megabyte")), megabyte);
  // The taker takes what the kernel held for it, until the kernel would take
  // more of the answer.
  ASSERT_TRUE(waitFor([&] {
    taker.takeWhatHasCome();
    return ServerSocket(port(), taker.localPort()).mayWrite();
  }));
  gate.release();
  EXPECT_TRUE(taker.takeAnswer(answers.text.size(), answers.text.size()))
      << "the answer was cut after " << taker.taken().size() << " bytes";
}

// Those giving way to newcomers at the cap hold their descriptors until they
// are gone, and one being answered by the time it would close stays: the
// connections open never pass the cap and the place beyond it kept for a
// newcomer, so that files and database links always find a descriptor.
// Newcomers beyond wait in the listen queue, and are told the server is busy
// once nobody can give way.
TEST_F(HttpServerTest, ConnectionsGivingWayKeepWithinTheDescriptors) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxConnections = 4;
  Gate gate;
  Keeper kept;
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/hold") {
          gate.hold();
          exchange->respond(Response::text(200, "held"));
          return;
        }
        kept.keep(std::move(exchange));
      },
      options);
  Client holder(port());
  holder.send(get("/hold"));
  ASSERT_TRUE(gate.waitHeld());
  // While the I/O thread is held, newcomers come whose requests are there
  // already: those not read yet give way to the later ones, and by the time
  // their close runs each is being answered.
  const auto newcomers = askingToBeKept(8);
  gate.release();
  ASSERT_TRUE(holder.receive());
  ASSERT_TRUE(waitFor([&] { return kept.count() == 4; }));
  EXPECT_LE(serverSockets(port()), options.maxConnections + 1);
  int busy = 0;
  for (std::size_t i = 4; i < newcomers.size(); ++i) {
    auto reply = newcomers[i]->receive();
    if (reply && reply->result_int() == 503) ++busy;
  }
  EXPECT_EQ(busy, 4);
  EXPECT_EQ(kept.count(), 4u);
  EXPECT_LE(serverSockets(port()), options.maxConnections + 1);
}

// At the ceiling (the cap and the place beyond it, taken by one that stayed
// as it was being answered) with every connection being answered, nobody can
// give way: a newcomer is told at once that the server is busy, not kept
// waiting in the listen queue.
TEST_F(HttpServerTest, AtTheCeilingWithEveryoneBeingAnsweredANewcomerIsToldTheServerIsBusy) {
  ServerOptions options;
  options.ioThreads = 1;
  options.maxConnections = 4;
  Gate gate;
  Keeper kept;
  start(
      [&](std::shared_ptr<Exchange> exchange) {
        if (exchange->request().path == "/hold") gate.hold();
        kept.keep(std::move(exchange));
      },
      options);
  Client holder(port());
  holder.send(get("/hold"));
  ASSERT_TRUE(gate.waitHeld());
  // Their requests are there before the I/O thread reads them: the one told
  // to give way is being answered by the time its close runs, and stays.
  const auto answered = askingToBeKept(4);
  ASSERT_TRUE(waitFor([&] { return serverSockets(port()) == options.maxConnections + 1; }));
  gate.release();
  ASSERT_TRUE(waitFor([&] { return kept.count() == 5; })) << "every connection is being answered";
  Client newcomer(port());
  auto reply = newcomer.receive();
  ASSERT_TRUE(reply) << "the newcomer was kept waiting";
  EXPECT_EQ(reply->result_int(), 503);
  EXPECT_EQ(reply->body(), "Server busy\n");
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

// A chunked body's framing is held a few KiB at most: a chunk line or a
// trailer that never ends gets 400 and the connection closes, instead of
// the server keeping every byte of it. Short ones are read as ever, and the
// trailer's fields are no headers of the request.
TEST_F(HttpServerTest, ChunkFramingIsHeldAFewKiBAtMost) {
  start([](std::shared_ptr<Exchange> exchange) {
    const Request& r = exchange->request();
    exchange->respond(Response::text(200, r.body + " [" + std::string(r.header("X-Late")) + "]"));
  });
  const std::string endless(256 * 1024, 'e');
  const std::pair<const char*, std::string> refused[] = {
      {"a chunk extension", chunkedPost("/x") + "1;" + endless},
      {"a chunk size", chunkedPost("/x") + std::string(8 * 1024, '0')},
      {"a trailer line", chunkedPost("/x") + "1\r\nb\r\n0\r\nX-Late: " + endless},
      {"a trailer of many lines", chunkedPost("/x") + "1\r\nb\r\n0\r\n" +
                                      [] {
                                        std::string lines;
                                        while (lines.size() < 64 * 1024) lines += "X-Late: 1\r\n";
                                        return lines;
                                      }()},
  };
  for (const auto& [what, raw] : refused) {
    SCOPED_TRACE(what);
    Client client(port());
    client.trySend(raw);  // the server may close before it has all
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result_int(), 400);
    EXPECT_TRUE(client.closedByServer());
  }
  Client client(port());
  client.send(chunkedPost("/x") + "2;name=\"" + std::string(2000, 'v') + "\"\r\nab\r\n" +
              "0\r\nX-Late: " + std::string(2000, 't') + "\r\n\r\n");
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "ab []");
}

// A kept-alive connection keeps its last request's memory for the next, but
// of a large body only a few KiB: what it keeps is counted nowhere.
TEST_F(HttpServerTest, AKeptAliveConnectionKeepsLittleOfItsLastBody) {
  start([](std::shared_ptr<Exchange> exchange) {
    const Request& r = exchange->request();
    exchange->respond(Response::text(200, std::to_string(r.body.capacity())));
  });
  Client client(port());
  for (std::size_t length : {60000, 2}) {
    client.send(post("/x", length, std::string(length, 'b')));
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    const auto capacity = std::stoul(reply->body());
    EXPECT_GE(capacity, length);
    if (length < 100) {
      EXPECT_LE(capacity, 8u * 1024) << "the last body's text was kept";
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
