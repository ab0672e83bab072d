#include "platform/http/Server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/Text.h"
#include "platform/http/ClientKey.h"
#include "platform/http/ClientLedger.h"
#include "platform/http/TakenBytes.h"
#include "platform/http/Url.h"

namespace http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// Each I/O thread runs an io_context of its own, and a connection stays on
// one of them from accept to close, so its handlers never run at once without
// a strand. The executor is named, not type-erased: a strand in an
// any_io_executor cost an allocation and two atomic counts at every copy,
// some fifteen times a request.
using Executor = net::io_context::executor_type;
using Socket = net::basic_stream_socket<tcp, Executor>;
using Acceptor = net::basic_socket_acceptor<tcp, Executor>;
using Timer = net::basic_waitable_timer<std::chrono::steady_clock,
                                        net::wait_traits<std::chrono::steady_clock>, Executor>;

class Connection;

// One spare Request of a connection: the exchange that used it hands it back
// on whichever thread lets the exchange go, and the next read takes it, so a
// kept-alive connection's strings and header list keep their memory.
class SpareRequest {
 public:
  SpareRequest() = default;
  SpareRequest(const SpareRequest&) = delete;
  SpareRequest& operator=(const SpareRequest&) = delete;
  ~SpareRequest() { std::unique_ptr<Request> gone(slot_.load()); }
  std::unique_ptr<Request> take() { return std::unique_ptr<Request>(slot_.exchange(nullptr)); }
  void give(std::unique_ptr<Request> request) {
    std::unique_ptr<Request> gone(slot_.exchange(request.release()));
  }

 private:
  std::atomic<Request*> slot_{nullptr};
};

class ExchangeImpl final : public Exchange {
 public:
  // `body` counts the body's bytes while the request lives, `untilAnswered`
  // is kept until the answer is complete.
  ExchangeImpl(std::shared_ptr<Connection> connection, std::unique_ptr<Request> request,
               ClientLedger::BodyCount body, std::shared_ptr<const void> untilAnswered)
      : connection_(std::move(connection)),
        request_(std::move(request)),
        body_(std::move(body)),
        untilAnswered_(std::move(untilAnswered)) {}
  // An exchange dropped unanswered still ends its answer, so the browser
  // never waits for nothing.
  ~ExchangeImpl() override;
  const Request& request() const override { return *request_; }
  void respond(Response response) override;
  void beginStream(int status, HeaderList headers) override;
  void writeChunk(std::string data) override;
  void endStream() override;

 private:
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<Request> request_;
  ClientLedger::BodyCount body_;
  std::shared_ptr<const void> untilAnswered_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> streaming_{false};
  std::atomic<bool> ended_{false};
};

// What the acceptor and the connections share (the connections may outlive
// the server's own state by a little).
struct Edge {
  explicit Edge(ClientLedger::Limits limits) : ledger(limits) {}
  ClientLedger ledger;
  std::atomic<bool> acceptPaused{false};
  std::mutex mutex;
  std::function<void()> released;  // told when a connection ends while accepting waits

  void connectionGone() {
    if (!acceptPaused) return;
    std::function<void()> tell;
    {
      std::lock_guard lock(mutex);
      tell = released;
    }
    if (tell) tell();
  }
};

bool isTrusted(const std::vector<std::string>& proxies, std::string_view address) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

// Whether an item of X-Forwarded-For is a trusted proxy: proxies may write
// their own address with a port.
bool isTrustedItem(const std::vector<std::string>& proxies, std::string_view item) {
  if (isTrusted(proxies, item)) return true;
  const std::string plain = plainAddress(item);
  return !plain.empty() && isTrusted(proxies, plain);
}

// The client a chain of trusted proxies names: the right-most address of
// X-Forwarded-For that is not itself a trusted proxy.
std::string forwardedClient(std::string_view header, const std::vector<std::string>& proxies) {
  std::string_view rest = header;
  std::string leftMost;
  while (!rest.empty()) {
    size_t comma = rest.rfind(',');
    std::string_view item =
        base::trimView(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    if (item.empty()) continue;
    if (!isTrustedItem(proxies, item)) return std::string(item);
    leftMost = std::string(item);
  }
  return leftMost;
}

// A folded header line (one starting with a blank) is refused: RFC 9112
// lets a server reject it, and proxies in front may read it differently.
bool hasFoldedLine(std::string_view head) {
  size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    char next = head[at + 2];
    if (next == ' ' || next == '\t') return true;
    at = head.find("\r\n", at + 2);
  }
  return false;
}

// Parses one request into a Request the connection reuses: the head from the
// bytes up to its blank line, then the body into the request's text or into
// an open file, as the body plan says.
class RequestReader final : public bhttp::basic_parser<true> {
 public:
  explicit RequestReader(Request& request) : request_(request) {}
  // The body goes to this file instead of the request's text.
  void bodyTo(beast::file* file) { file_ = file; }
  // A body in memory is counted here as it arrives.
  void countInto(ClientLedger::BodyCount* count) { count_ = count; }
  bhttp::verb verb() const { return verb_; }
  int transferEncodings() const { return transferEncodings_; }
  // The body's own bytes so far, whatever its framing took.
  std::uint64_t bodyBytes() const { return bodyBytes_; }

 private:
  void on_request_impl(bhttp::verb verb, beast::string_view method, beast::string_view target, int,
                       beast::error_code&) override {
    verb_ = verb;
    request_.method.assign(method.data(), method.size());
    request_.target.assign(target.data(), target.size());
  }
  void on_response_impl(int, beast::string_view, int, beast::error_code& ec) override {
    ec = bhttp::error::bad_version;  // a request parser never sees a status line
  }
  // Fields overwrite the header list in place: its strings keep their memory.
  void on_field_impl(bhttp::field name, beast::string_view nameText, beast::string_view value,
                     beast::error_code&) override {
    // A chunked body's trailer comes after the plan was made from the head:
    // its fields are no headers of the request.
    if (is_header_done()) return;
    if (name == bhttp::field::transfer_encoding) ++transferEncodings_;
    HeaderList& headers = request_.headers;
    if (fields_ < headers.size()) {
      headers[fields_].first.assign(nameText.data(), nameText.size());
      headers[fields_].second.assign(value.data(), value.size());
    } else {
      headers.emplace_back(std::string(nameText.data(), nameText.size()),
                           std::string(value.data(), value.size()));
    }
    ++fields_;
  }
  void on_header_impl(beast::error_code&) override { request_.headers.resize(fields_); }
  // Nothing is set aside for what the head declares: the body grows as it
  // comes, never past it.
  void on_body_init_impl(const boost::optional<std::uint64_t>& declared,
                         beast::error_code&) override {
    declared_ = declared.value_or(0);
  }
  std::size_t on_body_impl(beast::string_view data, beast::error_code& ec) override {
    return take(data, ec);
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view data,
                                 beast::error_code& ec) override {
    return take(data, ec);
  }
  void on_finish_impl(beast::error_code&) override {}

  std::size_t take(beast::string_view data, beast::error_code& ec) {
    if (!file_) {
      if (!makeRoom(data.size())) {
        ec = net::error::no_buffer_space;
        return 0;
      }
      request_.body.append(data.data(), data.size());
      bodyBytes_ += data.size();
      return data.size();
    }
    file_->write(data.data(), data.size(), ec);
    if (ec) return 0;
    bodyBytes_ += data.size();
    return data.size();
  }

  // A body in memory is counted by what its text takes: it grows by doubling
  // (never past the declared length), and the growth is counted before it
  // is made.
  bool makeRoom(std::size_t more) {
    std::string& body = request_.body;
    const std::size_t needed = body.size() + more;
    if (needed > body.capacity()) {
      std::size_t capacity = std::max(needed, 2 * body.capacity());
      if (declared_ >= needed) capacity = std::min<std::size_t>(capacity, declared_);
      if (!counted(capacity)) return false;
      // A new text takes exactly what it is given; reserve would double.
      std::string grown;
      grown.reserve(capacity);
      grown.append(body);
      body.swap(grown);
    }
    return counted(body.capacity());
  }
  bool counted(std::uint64_t bytes) {
    return !count_ || bytes <= count_->bytes() || count_->take(bytes - count_->bytes());
  }

  Request& request_;
  beast::file* file_ = nullptr;
  ClientLedger::BodyCount* count_ = nullptr;
  bhttp::verb verb_ = bhttp::verb::unknown;
  std::size_t fields_ = 0;
  int transferEncodings_ = 0;
  std::uint64_t declared_ = 0;  // the body's declared length; 0: none
  std::uint64_t bodyBytes_ = 0;
};

void appendNumber(std::string& out, std::uint64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// Headers the connection writes itself, whatever the answer says.
bool ownedByConnection(std::string_view name) {
  return base::iequals(name, "Server") || base::iequals(name, "Content-Length") ||
         base::iequals(name, "Transfer-Encoding") || base::iequals(name, "Connection");
}

// The head of an answer, written straight into the connection's buffer: the
// answer's headers in order, then the server's own. A line break inside a
// name or value would start a header of its own; it goes out as a blank.
void formatHead(std::string& out, int status, const HeaderList& headers, bool keepAlive,
                std::optional<std::uint64_t> length, bool chunked) {
  out += "HTTP/1.1 ";
  appendNumber(out, static_cast<std::uint64_t>(status));
  out += ' ';
  const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(status));
  out.append(reason.data(), reason.size());
  out += "\r\n";
  for (const auto& [name, value] : headers) {
    if (ownedByConnection(name)) continue;
    const size_t from = out.size();
    out += name;
    out += ": ";
    out += value;
    for (size_t i = from; i < out.size(); ++i)
      if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    out += "\r\n";
  }
  out += "Server: ORVENTAPLISTO\r\n";
  if (!keepAlive) out += "Connection: close\r\n";
  if (length) {
    out += "Content-Length: ";
    appendNumber(out, *length);
    out += "\r\n";
  } else if (chunked) {
    out += "Transfer-Encoding: chunked\r\n";
  }
  out += "\r\n";
}

// Statuses whose answers never carry a body.
bool bodiless(int status) {
  return status / 100 == 1 || status == 204 || status == 304;
}

// The most one write offers of an answer (a file's too: the I/O thread goes
// round its other connections between pieces), and how little of what was
// offered the kernel may hold unsent before it asks for more: an answer
// waiting for a slow client is not all queued in the kernel at once, and
// each piece its client takes shows that it moves.
constexpr std::uint64_t kAnswerPiece = 64 * 1024;
constexpr int kUnsentLowWater = 32 * 1024;

// How long an answer told to give way is watched before it is judged, when
// its client has not been seen taking any of it yet: a client reading
// steadily opens its window at least this often.
constexpr std::chrono::milliseconds kProgressSpan{1000};
// For a while after an answer's first bytes the kernels go on taking some of
// it by themselves (delayed acknowledgements, a receiver's window growing as
// data arrives): what moves then says nothing of its client, and a look then
// only marks where the answer stands.
constexpr std::chrono::milliseconds kSettleSpan{250};

// What a connection keeps of its last request body at most: a few events'
// worth, since what it keeps is counted nowhere.
constexpr std::size_t kKeptBodyBytes = 8 * 1024;

// How much of a body one read takes: bodies are held in small pieces.
constexpr std::size_t kBodyPiece = 16 * 1024;
// At most this much is read at a time while a head comes, so that little of
// a body is read before the head is planned.
constexpr std::size_t kHeadPiece = 8 * 1024;

// What a chunked body's framing may hold unparsed at once: a chunk's size
// line with its extensions, or the trailer. Browsers send neither beyond a
// few bytes.
constexpr std::size_t kMaxFramingBytes = 4 * 1024;

class Connection : public std::enable_shared_from_this<Connection>, public ClientLedger::Member {
 public:
  Connection(net::io_context& context, std::string remoteHost, bool proxied,
             std::shared_ptr<Edge> edge, const ServerOptions& options, const Handler& handler)
      : socket_(context.get_executor()),
        idleTimer_(context.get_executor()),
        options_(options),
        handler_(handler),
        remoteHost_(std::move(remoteHost)),
        proxied_(proxied),
        edge_(std::move(edge)) {}
  ~Connection() override {
    // What refers to the ledger goes first: it may go with this edge_.
    body_ = {};
    edge_->ledger.release(*this);
    named_ = {};
    edge_->connectionGone();
  }

  Socket& socket() { return socket_; }

  // Closes the connection unless it is being answered by the time this runs:
  // an answer waiting for its client goes too, unless its client is taking
  // it (judged over a while, below).
  void shed() override {
    net::post(socket_.get_executor(), [self = shared_from_this()] {
      if (!self->answering_)
        self->close();
      else if (!self->answerWaits_)
        self->edge_->ledger.stays(*self);
      else
        self->judgeWaitingAnswer();
    });
  }
  std::shared_ptr<ClientLedger::Member> lockSelf() override { return weak_from_this().lock(); }

  // Admitted by the ledger: its first request counts as not yet whole.
  void start() {
    net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
      self->requestCounted_ = true;
      self->edge_->ledger.started(*self);
      self->read();
    });
  }

  // Called by the exchange from any thread.
  void send(Response response, bool headOnly, bool keepAlive) {
    net::dispatch(
        socket_.get_executor(),
        [self = shared_from_this(), response = std::move(response), headOnly, keepAlive]() mutable {
          // A body left unread closes the connection after the answer.
          const bool unread = self->bodyUnread_;
          self->write(std::move(response), headOnly, keepAlive && !unread, unread);
        });
  }

  // Streaming, called by the exchange from any thread; kept in order.
  void streamHead(int status, HeaderList headers, bool keepAlive) {
    net::dispatch(socket_.get_executor(), [self = shared_from_this(), status,
                                           headers = std::move(headers), keepAlive] {
      self->streamKeepAlive_ = keepAlive && !self->bodyUnread_;
      Piece piece;
      formatHead(piece.text, status, headers, self->streamKeepAlive_, std::nullopt, true);
      self->enqueue(std::move(piece));
    });
  }
  void streamChunk(std::string data) {
    if (data.empty()) return;  // an empty chunk would end the body
    net::dispatch(socket_.get_executor(),
                  [self = shared_from_this(), data = std::move(data)]() mutable {
                    Piece piece;
                    char size[20];
                    auto end = std::to_chars(size, size + sizeof size, data.size(), 16).ptr;
                    piece.text.assign(size, end);
                    piece.text += "\r\n";
                    piece.data = std::move(data);
                    piece.chunk = true;
                    self->enqueue(std::move(piece));
                  });
  }
  void streamEnd() {
    net::dispatch(socket_.get_executor(), [self = shared_from_this()] {
      Piece piece;
      piece.text = "0\r\n\r\n";
      piece.last = true;
      self->enqueue(std::move(piece));
    });
  }

  SpareRequest& spare() { return spare_; }
  bool headOnly() const { return headOnly_; }
  bool keepAlive() const { return keepAlive_; }

 private:
  using Clock = std::chrono::steady_clock;

  // The head is read up to its blank line first, so that nothing of the
  // body is read before the planner has seen the head.
  void read() {
    streamFailed_ = false;
    answering_ = false;
    if (!current_) current_ = spare_.take();
    if (!current_) current_ = std::make_unique<Request>();
    Request& r = *current_;
    if (r.body.capacity() > kKeptBodyBytes) std::string().swap(r.body);
    r.path.clear();
    r.query.clear();
    r.body.clear();
    r.bodyFile.clear();
    r.forwardedFor.clear();
    r.secure = false;
    reader_.emplace(r);
    reader_->header_limit(static_cast<std::uint32_t>(options_.maxHeaderBytes));
    // The plan sets the limit, after the head (none would refuse every body
    // here: this Beast compares lengths with an empty optional).
    reader_->body_limit(std::numeric_limits<std::uint64_t>::max());
    reader_->eager(true);
    headScanned_ = 0;
    requestStarted_.reset();
    bodyReceived_ = 0;
    bodyUnread_ = false;
    // A new connection was counted when it was admitted.
    if (!requestCounted_) edge_->ledger.waitForRequest(*this);
    named_ = {};  // the last answer, counted under it, is out of the lines now
    idleAfter(std::chrono::seconds(options_.idleSeconds));
    readHead();
  }

  // The request's clock starts at its first byte: the whole request must come
  // within requestSeconds of it (stretched for a body, below).
  Clock::time_point requestDeadline() const {
    const auto stretch = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(bodyReceived_) /
        static_cast<double>(std::max<std::uint64_t>(options_.minBodyBytesPerSecond, 1))));
    return *requestStarted_ + std::chrono::seconds(options_.requestSeconds) + stretch;
  }
  // Bytes came: the deadline is the sooner of the idle time and the
  // request's own.
  void bytesCame() {
    const auto now = Clock::now();
    if (!requestStarted_) requestStarted_ = now;
    deadlineAt(std::min(now + std::chrono::seconds(options_.idleSeconds), requestDeadline()));
  }

  void readHead() {
    std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    if (!data.empty() && !requestStarted_) bytesCame();
    size_t from = headScanned_ > 3 ? headScanned_ - 3 : 0;
    size_t end = data.find("\r\n\r\n", from);
    if (end != std::string_view::npos) {
      onHead(data.substr(0, end + 4));
      return;
    }
    if (!data.empty()) {
      // A head that did not come in one piece counts as a request not yet
      // whole; moved to the back of the lines as it comes.
      if (!requestCounted_) {
        requestCounted_ = true;
        edge_->ledger.requestBegun(*this);
      } else if (data.size() > headScanned_) {
        edge_->ledger.progress(*this);
      }
    }
    headScanned_ = data.size();
    if (data.size() > options_.maxHeaderBytes) {
      refuse(Response::text(431, std::string(statusReason(431)) + "\n"));
      return;
    }
    // A connection waiting for its next request holds no read buffer: tens of
    // thousands of idle ones would otherwise keep 8 KiB each. What has come is
    // read into the I/O thread's own piece, and only that is kept.
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    readHeadPiece();
  }

  // Tried at once, as the head of a new connection is usually there already
  // (and a connection not read yet is among the first to give way).
  void readHeadPiece() {
    thread_local std::array<char, kHeadPiece> piece;
    beast::error_code ec;
    if (!socket_.non_blocking()) socket_.non_blocking(true, ec);
    std::size_t n = 0;
    if (!ec) n = socket_.read_some(net::buffer(piece), ec);
    if (ec == net::error::would_block || ec == net::error::try_again) {
      socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
        if (ec)
          self->onReadFailed(ec);
        else
          self->readHeadPiece();
      });
      return;
    }
    if (ec) {
      onReadFailed(ec);
      return;
    }
    buffer_.commit(net::buffer_copy(buffer_.prepare(n), net::buffer(piece.data(), n)));
    bytesCame();
    readHead();
  }

  void onReadFailed(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::bad_descriptor || ec == net::error::eof) {
      close();
      return;
    }
    if (ec == net::error::no_buffer_space) {
      refuse(busy());
      return;
    }
    int status = 400;
    if (ec == bhttp::error::body_limit) status = 413;
    if (ec == bhttp::error::header_limit) status = 431;
    refuse(Response::text(status, std::string(statusReason(status)) + "\n"));
  }

  static Response busy() {
    Response answer = Response::text(503, "Server busy\n");
    answer.setHeader("Retry-After", "1");
    return answer;
  }

  void onHead(std::string_view head) {
    if (head.size() > options_.maxHeaderBytes) {
      refuse(Response::text(431, std::string(statusReason(431)) + "\n"));
      return;
    }
    beast::error_code ec;
    if (hasFoldedLine(head)) ec = bhttp::error::bad_value;
    if (!ec) reader_->put(net::buffer(head.data(), head.size()), ec);
    if (!ec && !reader_->is_header_done()) ec = bhttp::error::bad_value;
    buffer_.consume(head.size());
    if (ec) {
      onReadFailed(ec);
      return;
    }
    Request& request = *current_;
    request.remoteHost = remoteHost_;
    if (proxied_) {
      request.forwardedFor =
          forwardedClient(request.headerList("X-Forwarded-For"), options_.trustedProxies);
      // The scheme the browser used reached the proxy; the first proxy's word
      // counts.
      const std::string_view proto = request.header("X-Forwarded-Proto");
      request.secure = base::iequals(base::trimView(proto.substr(0, proto.find(','))), "https");
    }
    request.keepAlive = reader_->keep_alive();
    headOnly_ = reader_->verb() == bhttp::verb::head;
    keepAlive_ = request.keepAlive;

    // Only chunked is a transfer coding we read; any other would leave the
    // body's end unknown (RFC 9112 6.1).
    auto coding = request.header("Transfer-Encoding");
    if (reader_->transferEncodings() > 1 ||
        (!coding.empty() && !base::iequals(base::trimView(coding), "chunked"))) {
      refuse(Response::text(400, "Bad Request\n"));
      return;
    }
    auto [path, query] = splitTarget(request.target);
    request.query.assign(query);
    if (path.empty() || path.front() != '/' || !percentDecodeInto(path, request.path)) {
      refuse(Response::text(400, "Bad Request\n"));
      return;
    }

    BodyPlan plan;
    plan.limit = options_.maxBodyBytes;
    if (options_.planBody) {
      try {
        plan = options_.planBody(request);
      } catch (const std::exception&) {
        plan.refusal = Response::text(500, "Internal Server Error\n");
      }
    }
    if (plan.refusal) {
      refuse(std::move(*plan.refusal));
      return;
    }
    untilAnswered_ = std::move(plan.hold);
    if (reader_->is_done()) {
      requestWhole();
      countAnswerAsNamed();
      dispatch();
      return;
    }
    if (plan.limit == 0) {
      // A route that takes no body answers without it, and the connection
      // closes after the answer: nothing of the body is read or held.
      bodyUnread_ = true;
      keepAlive_ = request.keepAlive = false;
      requestWhole();
      countAnswerAsNamed();
      dispatch();
      return;
    }
    auto declared = reader_->content_length();
    if (declared && *declared > plan.limit) {
      refuse(Response::text(413, std::string(statusReason(413)) + "\n"));
      return;
    }
    // The body is still to come: the request counts as not yet whole, under
    // the client a trusted proxy names when there is one.
    if (!requestCounted_) {
      requestCounted_ = true;
      edge_->ledger.requestBegun(*this);
    }
    countAnswerAsNamed();
    if (plan.file.empty()) body_ = edge_->ledger.bodyCount(*this, named_);
    if (base::iequals(request.header("Expect"), "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      net::async_write(socket_, net::buffer(kContinue),
                       [self = shared_from_this(), plan = std::move(plan)](beast::error_code ec,
                                                                           std::size_t) mutable {
                         if (ec)
                           self->close();
                         else
                           self->readBody(std::move(plan));
                       });
      return;
    }
    readBody(std::move(plan));
  }

  // Behind a trusted proxy the request, its body and its answer count under
  // the client the proxy names, whatever the method: one client there never
  // holds the share of everyone behind the same proxy.
  void countAnswerAsNamed() {
    if (!current_->forwardedFor.empty())
      named_ = edge_->ledger.countAs(*this, clientKey(current_->forwardedFor));
  }

  void readBody(BodyPlan plan) {
    reader_->body_limit(plan.limit);
    if (!plan.file.empty()) {
      beast::error_code ec;
      bodyFile_.open(plan.file.c_str(), beast::file_mode::write, ec);
      if (ec) {
        refuse(Response::text(500, "Internal Server Error\n"));
        return;
      }
      bodyPath_ = std::move(plan.file);
      reader_->bodyTo(&bodyFile_);
    } else {
      reader_->countInto(&body_);
    }
    // While a body comes slowly the connection holds no read buffer of its
    // own: what its head needed goes, and the body is read when it is there.
    beast::error_code ignored;
    if (!socket_.non_blocking()) socket_.non_blocking(true, ignored);
    if (buffer_.size() == 0) buffer_.shrink_to_fit();
    // The head's bytes set the request's deadline; the body's stretch it.
    feedBody();
  }

  // What has come of the body goes to the parser, then more is read, a piece
  // at a time, until the body is whole.
  void feedBody() {
    net::const_buffer bytes = buffer_.data();
    const std::size_t before = bytes.size();
    if (!putBody(bytes)) return;
    buffer_.consume(before - bytes.size());
    bodyParsed();
  }

  // Gives the parser what it takes of `bytes`, moving past it; false when the
  // body failed (and is answered).
  bool putBody(net::const_buffer& bytes) {
    while (bytes.size() > 0 && !reader_->is_done()) {
      beast::error_code ec;
      const std::size_t used = reader_->put(bytes, ec);
      bytes += used;
      if (ec == bhttp::error::need_more) break;
      if (ec) {
        bodyFailed(ec);
        return false;
      }
      if (used == 0) break;
    }
    return true;
  }

  void bodyParsed() {
    if (reader_->is_done()) {
      bodyWhole();
      return;
    }
    // What the parser leaves is framing it has not seen the end of: a chunk's
    // size line with its extensions, or the trailer.
    if (buffer_.size() > kMaxFramingBytes) {
      bodyFailed(bhttp::error::bad_chunk_extension);
      return;
    }
    // Only the body's own bytes stretch the request's time and move it back
    // in the lines; framing does neither.
    if (reader_->bodyBytes() > bodyReceived_) {
      bodyReceived_ = reader_->bodyBytes();
      edge_->ledger.progress(*this);
      bytesCame();
    }
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec)
        self->bodyFailed(ec);
      else
        self->readBodyPiece();
    });
  }

  // What has come is read into the I/O thread's own piece, and only what the
  // parser leaves of it (framing it has not seen the end of) is kept.
  void readBodyPiece() {
    thread_local std::array<char, kBodyPiece> piece;
    beast::error_code ec;
    const std::size_t n = socket_.read_some(net::buffer(piece), ec);
    if (ec == net::error::would_block || ec == net::error::try_again) {
      bodyParsed();  // woken for nothing: wait again
      return;
    }
    if (ec) {
      bodyFailed(ec);
      return;
    }
    net::const_buffer bytes(piece.data(), n);
    if (buffer_.size() > 0) {
      buffer_.commit(net::buffer_copy(buffer_.prepare(n), bytes));
      feedBody();
      return;
    }
    if (!putBody(bytes)) return;
    if (bytes.size() > 0) buffer_.commit(net::buffer_copy(buffer_.prepare(bytes.size()), bytes));
    bodyParsed();
  }

  void bodyFailed(beast::error_code ec) {
    if (!bodyPath_.empty()) {
      beast::error_code ignored;
      bodyFile_.close(ignored);
      std::error_code gone;
      std::filesystem::remove(bodyPath_, gone);
      bodyPath_.clear();
    }
    reader_->countInto(nullptr);
    onReadFailed(ec);
  }

  void bodyWhole() {
    reader_->countInto(nullptr);
    if (!bodyPath_.empty()) {
      beast::error_code ignored;
      bodyFile_.close(ignored);
      current_->bodyFile = bodyPath_.string();
      bodyPath_.clear();
    }
    requestWhole();
    dispatch();
  }

  // The request is whole (or refused): it is answered now and gives way to
  // nobody.
  void requestWhole() {
    answering_ = true;
    requestCounted_ = false;
    edge_->ledger.requestWhole(*this);
  }

  void dispatch() {
    idleNever();  // the handler may take its time; no I/O is pending meanwhile
    auto exchange = std::make_shared<ExchangeImpl>(shared_from_this(), std::move(current_),
                                                   std::move(body_), std::move(untilAnswered_));
    try {
      handler_(exchange);
    } catch (const std::exception&) {
      exchange->respond(Response::text(500, "Internal Server Error\n"));
    }
  }

  // Answers without reading the body, then closes. The unread body is
  // drained for a moment first, so that the client sees the answer instead
  // of a reset connection.
  void refuse(Response response) {
    requestWhole();
    body_ = {};
    untilAnswered_.reset();
    headOnly_ = false;
    write(std::move(response), false, false, true);
  }

  // Closing after the answer: the connection may give way meanwhile.
  void lingerThenClose() {
    answering_ = false;
    edge_->ledger.closing(*this);
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    idleAfter(std::chrono::seconds(2));
    buffer_.clear();
    drain();
  }
  void drain() {
    if (drained_ > kMaxDrainBytes) {
      close();
      return;
    }
    socket_.async_read_some(buffer_.prepare(16384),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) {
                                self->close();
                                return;
                              }
                              self->drained_ += n;
                              self->buffer_.clear();
                              self->drain();
                            });
  }

  // The head goes out from the connection's own buffer and the body from the
  // answer, which is held until it is written.
  void write(Response response, bool headOnly, bool keepAlive, bool linger = false) {
    answer_ = std::move(response);
    // Taken at once: a text others keep may later be theirs no more (a file
    // changed in the cache), and is then held a piece at a time all the same.
    heldPerPiece_ = answer_.file || answer_.body.use_count() > 1;
    if (!holdAnswerBody(headOnly)) {
      // Its client holds its share of answers not yet taken, or the room is
      // full of answers being taken: it is told so, in a few bytes counted
      // nowhere.
      answer_ = busy();
      headOnly = false;
      keepAlive = false;
      linger = true;
    }
    const std::uint64_t length = answerSize();
    const bool withBody = !headOnly && !bodiless(answer_.status);
    head_.clear();
    formatHead(head_, answer_.status, answer_.headers, keepAlive,
               headOnly || withBody ? std::optional(length) : std::nullopt, false);
    std::string_view text;
    if (withBody && !answer_.file && answer_.body) text = *answer_.body;
    const bool fileToSend = withBody && answer_.file && length > 0;
    answerBegan_ = Clock::now();
    answerTaken_ = 0;
    outStream_ = false;
    outKeepAlive_ = keepAlive;
    outLinger_ = linger;
    outFile_ = fileToSend;
    fileSent_ = 0;
    out_ = beast::buffers_suffix<OutBuffers>(
        OutBuffers{net::buffer(head_), net::buffer(text.data(), text.size()), net::const_buffer()});
    const std::uint64_t bytes = head_.size() + (fileToSend ? length : text.size());
    onePiece_ = bytes <= kAnswerPiece;
    if (!onePiece_) {
      answerWaits();
      sendOut();
      return;
    }
    // An answer of one piece goes out at once, or waits for room in the
    // kernel's buffer; nothing shows how much of it its client took until
    // all was, so its time is stretched for the whole of it up front.
    deadlineAt(answerDeadline(bytes));
    sendOnePiece();
  }

  // Offered to the kernel at once: taken whole, the answer is out without
  // ever waiting in the ledger's lines; what the kernel leaves waits for its
  // client there, where it may give way.
  void sendOnePiece() {
    beast::error_code ec;
    if (!socket_.non_blocking()) socket_.non_blocking(true, ec);
    std::size_t n = 0;
    if (!ec) n = socket_.write_some(out_, ec);
    if (ec == net::error::would_block || ec == net::error::try_again) ec = {};
    if (ec) {
      written(ec, outKeepAlive_, outLinger_);
      return;
    }
    out_.consume(n);
    answerTaken_ += n;
    if (beast::buffer_bytes(out_) == 0) {
      // Posted, as a write's completion is: the next request may be read and
      // answered at once, and would nest here.
      net::post(socket_.get_executor(), [self = shared_from_this()] { self->outWritten({}); });
      return;
    }
    edge_->ledger.holdAnswer(*this, named_, answerLeft());
    answerWaits();
    sendOut();
  }

  // What the answer's body holds until it is taken: the text, or the piece of
  // a file or of a text others keep too the kernel may hold. A head is
  // counted nowhere.
  bool holdAnswerBody(bool headOnly) {
    if (headOnly || bodiless(answer_.status)) return true;
    const std::uint64_t bytes = heldPerPiece_ ? std::min(answerSize(), kAnswerPiece) : answerSize();
    return bytes == 0 || edge_->ledger.holdAnswer(*this, named_, bytes);
  }

  // The answer's clock runs from its first byte: it must be taken within
  // answerSeconds of it, stretched by the time what was taken needs at the
  // least rate.
  Clock::time_point answerDeadline(std::uint64_t taken) const {
    const auto stretch = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(taken) /
        static_cast<double>(std::max<std::uint64_t>(options_.minAnswerBytesPerSecond, 1))));
    return answerBegan_ + std::chrono::seconds(options_.answerSeconds) + stretch;
  }
  // The answer waits for its client, which has just taken some of it (or it
  // begins): it is in the ledger's lines and on its own deadline.
  // An answer of one piece keeps the time it was given up front.
  void answerWaits() {
    if (!answerWaits_) {
      wireMarked_ = false;
      answerMoved_.reset();
    }
    lookAtProgress();
    answerWaits_ = true;
    edge_->ledger.answerWaits(*this, named_);
    if (!onePiece_) deadlineAt(answerDeadline(answerTaken_));
  }
  // A waiting answer told to give way stays while its client is taking it:
  // it took some within the last stall window. Judged over time, never at one
  // instant (a client reading steadily may have a full buffer at any
  // moment): an answer its client has not been seen taking yet is judged
  // once a while has passed since the kernels stopped taking it by themselves.
  void judgeWaitingAnswer() {
    lookAtProgress();
    const auto now = Clock::now();
    const auto stallWindow = std::chrono::seconds(options_.answerStalledSeconds);
    if (answerMoved_ && now - *answerMoved_ < stallWindow) {
      edge_->ledger.stays(*this);
      return;
    }
    const auto settled = settledAt();
    const auto judgedAt = wireMarkedAt_ < settled ? settled
                                                  : wireMarkedAt_ + std::min<Clock::duration>(
                                                                        kProgressSpan, stallWindow);
    if (!wireMarked_ || now >= judgedAt) {
      close();
      return;
    }
    if (!judgeTimer_) judgeTimer_.emplace(socket_.get_executor());
    judgeTimer_->expires_at(judgedAt);
    judgeTimer_->async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec == net::error::operation_aborted) return;  // judged again, later
      if (self->answering_ && self->answerWaits_)
        self->judgeWaitingAnswer();
      else if (self->socket_.is_open())
        self->edge_->ledger.stays(*self);  // its answer went out meanwhile
    });
  }
  // When the kernels have stopped taking the answer by themselves.
  Clock::time_point settledAt() const { return answerBegan_ + kSettleSpan; }
  // Its client took some when the kernel acknowledges bytes beyond what was
  // on the wire at the last look: they could only go out because its window
  // opened since. A look while the kernels still take some by themselves,
  // and the first after, only mark where the answer stands.
  void lookAtProgress() {
    if (answerTaken_ == 0) return;
    const auto bytes = takenBytes(socket_.native_handle());
    if (!bytes) return;
    const auto now = Clock::now();
    const bool settling = wireMarked_ && wireMarkedAt_ < settledAt();
    if (!wireMarked_ || settling || bytes->acknowledged > wireAtLastLook_) {
      if (wireMarked_ && !settling) answerMoved_ = now;
      // Not moved on before it moved: what went out after the mark is taken
      // whenever its acknowledgement comes.
      wireAtLastLook_ = bytes->sent;
      wireMarkedAt_ = now;
      wireMarked_ = true;
    }
  }

  // What is left of out_ goes a piece at a time; each piece the client takes
  // moves its answer on.
  void sendOut() {
    socket_.async_write_some(beast::buffers_prefix(kAnswerPiece, out_),
                             [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                               // A write done before the connection closed
                               // ends there: what is left goes nowhere.
                               if (!ec && !self->socket_.is_open())
                                 ec = net::error::operation_aborted;
                               if (!ec) {
                                 self->out_.consume(n);
                                 self->answerTaken_ += n;
                                 if (beast::buffer_bytes(self->out_) > 0) {
                                   if (!self->outStream_)
                                     self->edge_->ledger.holdAnswer(*self, self->named_,
                                                                    self->answerLeft());
                                   self->answerWaits();
                                   self->sendOut();
                                   return;
                                 }
                               }
                               self->outWritten(ec);
                             });
  }
  // What was offered is out (or failed): what follows it goes on.
  void outWritten(beast::error_code ec) {
    if (outStream_)
      pieceWritten(ec);
    else if (!ec && outFile_)
      sendFilePiece(outKeepAlive_, outLinger_);
    else
      written(ec, outKeepAlive_, outLinger_);
  }
  // The whole body of the answer being written, in memory or a file.
  std::uint64_t answerSize() const {
    return answer_.file ? answer_.file->size() : answer_.body ? answer_.body->size() : 0;
  }
  // What the answer holds until it is taken: of a text of its own, what is
  // not taken yet; of a file, or of a text others keep too (a cached file, a
  // kept batch), only the piece the kernel may hold.
  std::uint64_t answerLeft() const {
    const std::uint64_t left =
        outFile_ ? answer_.file->size() - fileSent_ : beast::buffer_bytes(out_);
    return heldPerPiece_ ? std::min(left, kAnswerPiece) : left;
  }

  // A file body goes from the page cache to the socket in the kernel, a
  // piece per turn; nothing of it is held here.
  void sendFilePiece(bool keepAlive, bool linger) {
    const FileBody& file = *answer_.file;
    const std::uint64_t left = file.size() - fileSent_;
    if (left == 0) {
      written({}, keepAlive, linger);
      return;
    }
    beast::error_code ec;
    socket_.native_non_blocking(true, ec);
    off_t offset = static_cast<off_t>(fileSent_);
    ssize_t n = 0;
    if (!ec) {
      do {
        n = ::sendfile(socket_.native_handle(), file.descriptor(), &offset,
                       static_cast<std::size_t>(std::min(left, kAnswerPiece)));
      } while (n < 0 && errno == EINTR);
      if (n > 0)
        fileSent_ += static_cast<std::uint64_t>(n);
      else if (n == 0)
        ec = net::error::eof;  // the file shrank: its length cannot be kept
      else if (errno != EAGAIN && errno != EWOULDBLOCK)
        ec.assign(errno, boost::system::system_category());
    }
    if (ec) {
      written(ec, keepAlive, linger);
      return;
    }
    if (n > 0) {
      answerTaken_ += static_cast<std::uint64_t>(n);
      edge_->ledger.holdAnswer(*this, named_, answerLeft());
      answerWaits();
    }
    socket_.async_wait(tcp::socket::wait_write,
                       [self = shared_from_this(), keepAlive, linger](beast::error_code ec) {
                         if (ec)
                           self->written(ec, keepAlive, linger);
                         else
                           self->sendFilePiece(keepAlive, linger);
                       });
  }

  void written(beast::error_code ec, bool keepAlive, bool linger) {
    answer_ = Response();
    answerDone();
    if (!ec && linger) {
      lingerThenClose();
      return;
    }
    if (ec || !keepAlive) {
      close();
      return;
    }
    read();
  }
  // The client took the whole answer: it holds nothing more. The ledger lets
  // it out of the answers' line as the connection goes on.
  void answerDone() {
    answerWaits_ = false;
    edge_->ledger.holdAnswer(*this, named_, 0);
  }

  // The connection closes when no I/O moved its deadline in time. One timer
  // per connection, set again only when it fires: a request on a kept-alive
  // connection moves the deadline without touching the kernel's timer.
  void idleAfter(std::chrono::steady_clock::duration idle) {
    deadlineAt(std::chrono::steady_clock::now() + idle);
  }
  // A deadline before the timer's sets the timer again; when the timer has
  // fired already (nothing to cancel), its handler sets it from the deadline.
  void deadlineAt(std::chrono::steady_clock::time_point at) {
    idleDeadline_ = at;
    if (!idleArmed_)
      armIdle();
    else if (at < idleTimer_.expiry() && idleTimer_.expires_at(at) > 0)
      waitIdle();
  }
  void idleNever() { idleDeadline_ = std::chrono::steady_clock::time_point::max(); }
  void armIdle() {
    idleArmed_ = true;
    idleTimer_.expires_at(idleDeadline_);
    waitIdle();
  }
  void waitIdle() {
    idleTimer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
      auto self = weak.lock();
      // Cancelled: set again with an earlier deadline, or the connection is gone.
      if (!self || ec == net::error::operation_aborted) return;
      self->idleArmed_ = false;
      if (ec || self->idleDeadline_ == std::chrono::steady_clock::time_point::max()) return;
      if (std::chrono::steady_clock::now() >= self->idleDeadline_)
        self->close();  // pending reads and writes end with an error
      else
        self->armIdle();
    });
  }

  void close() {
    answering_ = false;
    body_ = {};
    untilAnswered_.reset();
    beast::error_code ignored;
    if (answerWaits_) {
      // What the kernel holds of an answer its client is not taking goes at
      // once: the connection is reset, not left to send it out.
      socket_.set_option(net::socket_base::linger(true, 0), ignored);
    }
    answerDone();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  // A streamed answer goes out as pieces, one write after another: the head,
  // the chunks, the last chunk.
  struct Piece {
    std::string text;
    std::string data;
    bool chunk = false;  // data follows text, then a line end
    bool last = false;   // the end of the answer
  };
  // A streamed answer waits for its client while pieces queue behind the one
  // being written; what they hold is counted until it is taken. When its
  // client has taken all there was it gives way to nobody again.
  void enqueue(Piece piece) {
    // A closed connection takes no more: the stream's end, or what comes
    // after it was cut, goes nowhere.
    if (streamFailed_ || !socket_.is_open()) {
      streamFailed_ = true;
      return;
    }
    queuedBytes_ += piece.text.size() + piece.data.size();
    if (!edge_->ledger.holdAnswer(*this, named_, queuedBytes_)) {
      failStream();
      return;
    }
    pieces_.push_back(std::move(piece));
    if (!writing_) {
      answerBegan_ = Clock::now();
      answerTaken_ = 0;
      writeNextPiece();
    } else if (!answerWaits_) {
      answerWaits();
    }
  }
  void writeNextPiece() {
    if (pieces_.empty()) {
      writing_ = false;
      if (answerWaits_) {
        answerWaits_ = false;
        edge_->ledger.answerOut(*this);
      }
      return;
    }
    writing_ = true;
    onePiece_ = false;
    if (!answerWaits_) idleAfter(std::chrono::seconds(options_.idleSeconds));
    const Piece& piece = pieces_.front();
    static constexpr std::string_view kLineEnd = "\r\n";
    outStream_ = true;
    out_ = beast::buffers_suffix<OutBuffers>(
        OutBuffers{net::buffer(piece.text), net::buffer(piece.data),
                   net::buffer(kLineEnd.data(), piece.chunk ? kLineEnd.size() : 0)});
    sendOut();
  }
  void pieceWritten(beast::error_code ec) {
    // The piece whose write ended: cut or not, it was kept until now.
    const bool last = pieces_.front().last;
    queuedBytes_ -= pieces_.front().text.size() + pieces_.front().data.size();
    pieces_.pop_front();
    writing_ = false;
    if (ec || streamFailed_) {
      failStream();
      return;
    }
    edge_->ledger.holdAnswer(*this, named_, queuedBytes_);
    if (answerWaits_) answerWaits();  // its client took a piece
    if (!last) {
      writeNextPiece();
      return;
    }
    answerDone();
    if (streamKeepAlive_)
      read();
    else
      close();
  }
  // The stream is cut: what waits behind the piece being written goes now;
  // that piece stays until its write ends (its buffers point into it), when
  // pieceWritten lets it go.
  void failStream() {
    streamFailed_ = true;
    const auto keep = writing_ && !pieces_.empty() ? 1 : 0;
    pieces_.erase(pieces_.begin() + keep, pieces_.end());
    queuedBytes_ = keep ? pieces_.front().text.size() + pieces_.front().data.size() : 0;
    close();
  }

  static constexpr std::size_t kMaxDrainBytes = 1024 * 1024;

  Socket socket_;
  Timer idleTimer_;
  std::chrono::steady_clock::time_point idleDeadline_;
  bool idleArmed_ = false;
  beast::flat_buffer buffer_;
  std::unique_ptr<Request> current_;  // the request being read
  SpareRequest spare_;
  std::optional<RequestReader> reader_;
  beast::file bodyFile_;
  std::filesystem::path bodyPath_;  // where the body being read goes, when to a file
  std::size_t headScanned_ = 0;
  std::optional<Clock::time_point> requestStarted_;  // the request's first byte came
  std::uint64_t bodyReceived_ = 0;
  bool requestCounted_ = false;  // the ledger counts the request as not yet whole
  bool answering_ = false;       // the request is whole and being answered
  bool bodyUnread_ = false;      // the route took no body: the connection closes after
  // The client a trusted proxy named, while its request counts and its answer
  // holds bytes.
  ClientLedger::ClientRef named_;
  ClientLedger::BodyCount body_;               // the body's bytes in memory
  std::shared_ptr<const void> untilAnswered_;  // the body plan's hold
  std::size_t drained_ = 0;
  std::string head_;  // the head of the answer being written
  Response answer_;   // the answer being written, held until it is out
  std::uint64_t fileSent_ = 0;
  // The answer going out: what is left of the write, what comes after it,
  // when its first byte was offered, what its client took, and when its
  // client last took some while it waited.
  using OutBuffers = std::array<net::const_buffer, 3>;
  beast::buffers_suffix<OutBuffers> out_;
  bool outStream_ = false;
  bool outKeepAlive_ = false;
  bool outLinger_ = false;
  bool outFile_ = false;
  // A file, or a text others keep too: the answer holds only the piece the
  // kernel may hold.
  bool heldPerPiece_ = false;
  Clock::time_point answerBegan_;
  std::uint64_t answerTaken_ = 0;
  bool onePiece_ = false;     // offered to the kernel in one write
  bool answerWaits_ = false;  // in the ledger's lines, on the answer's deadline
  // While it waits: what was on the wire at the last look at its progress,
  // and when its client was last seen taking some.
  std::uint64_t wireAtLastLook_ = 0;
  bool wireMarked_ = false;
  Clock::time_point wireMarkedAt_;
  std::optional<Clock::time_point> answerMoved_;
  std::optional<Timer> judgeTimer_;  // made for the first answer told to give way
  std::uint64_t queuedBytes_ = 0;    // of the streamed pieces not yet taken
  std::deque<Piece> pieces_;
  bool writing_ = false;
  bool streamKeepAlive_ = true;
  bool streamFailed_ = false;
  const ServerOptions& options_;
  const Handler& handler_;
  std::string remoteHost_;
  const bool proxied_;  // the peer is a trusted proxy
  std::shared_ptr<Edge> edge_;
  bool headOnly_ = false;
  bool keepAlive_ = true;
};

ExchangeImpl::~ExchangeImpl() {
  if (!answered_)
    respond(Response::text(500, "Internal Server Error\n"));
  else if (streaming_ && !ended_)
    endStream();
  // The body's memory goes before its count is given back.
  if (request_->body.capacity() > kKeptBodyBytes) std::string().swap(request_->body);
  body_.giveBack();
  connection_->spare().give(std::move(request_));
}

void ExchangeImpl::respond(Response response) {
  if (answered_.exchange(true)) return;
  untilAnswered_.reset();
  connection_->send(std::move(response), connection_->headOnly(), connection_->keepAlive());
}

void ExchangeImpl::beginStream(int status, HeaderList headers) {
  if (answered_.exchange(true)) return;
  streaming_ = true;
  connection_->streamHead(status, std::move(headers), connection_->keepAlive());
}

void ExchangeImpl::writeChunk(std::string data) {
  if (streaming_ && !ended_) connection_->streamChunk(std::move(data));
}

void ExchangeImpl::endStream() {
  if (!streaming_ || ended_.exchange(true)) return;
  untilAnswered_.reset();
  connection_->streamEnd();
}

// The answer to a connection over its address's cap; it is all it gets.
constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Retry-After: 5\r\nConnection: close\r\nContent-Length: 12\r\n\r\nServer busy\n";

// Said and closed at once, before anything is read: a fresh socket's send
// buffer takes the answer whole, and a flood turned away costs the accept
// loop no more than this.
void turnAway(int descriptor) {
  (void)::send(descriptor, kBusyAnswer.data(), kBusyAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::shutdown(descriptor, SHUT_RDWR);
  ::close(descriptor);
}

// How many connections the accept loop takes in one turn before its timer
// (the pause at the descriptor limit) has its.
constexpr int kAcceptsPerTurn = 64;

// The connections the descriptor limit leaves room for: a tenth of it is kept
// for files, database links and the newcomers that make others give way.
int connectionsWithinDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1000;
  const auto most =
      static_cast<long long>(std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max()));
  return static_cast<int>(std::max(most - std::max(most / 10, 32LL), 1LL));
}

ClientLedger::Limits limitsOf(const ServerOptions& options) {
  ClientLedger::Limits limits;
  limits.connectionsPerClient = options.maxConnectionsPerAddress;
  limits.incompletePerClient = options.maxIncompleteRequestsPerAddress;
  limits.connections =
      options.maxConnections > 0 ? options.maxConnections : connectionsWithinDescriptors();
  limits.bodyBytes = options.maxBodyBytesInMemory;
  limits.bodyBytesPerClient = options.maxBodyBytesPerClient;
  limits.answerBytes = options.maxAnswerBytesInMemory;
  limits.answerBytesPerClient = options.maxAnswerBytesPerClient;
  limits.stalledAfter = std::chrono::seconds(options.answerStalledSeconds);
  return limits;
}

// How long an I/O thread that just ran a handler looks for the next one
// before it sleeps in the kernel: the answer a worker is making for the
// request it just passed on usually comes within it, and a sleeping thread
// takes tens of microseconds to wake on a virtual machine. An idle server
// spins no more.
constexpr auto kSpinTime = std::chrono::microseconds(100);

void runIo(net::io_context& ioc) {
  using Clock = std::chrono::steady_clock;
  while (ioc.run_one() > 0) {
    auto spinUntil = Clock::now() + kSpinTime;
    do {
      if (ioc.poll_one() > 0)
        spinUntil = Clock::now() + kSpinTime;
      else
        std::this_thread::yield();  // to any thread that wants this CPU
    } while (Clock::now() < spinUntil && !ioc.stopped());
  }
}

}  // namespace

struct Server::Impl {
  ServerOptions options;
  Handler handler;
  // One per I/O thread, each run by its thread alone.
  std::vector<std::unique_ptr<net::io_context>> contexts;
  // The acceptor's own, on a thread of its own: under a flood the listen
  // queue is emptied as fast as connections come, not between the turns of
  // an I/O thread's connections, so that a newcomer's SYN finds room.
  net::io_context acceptContext{1};
  std::optional<net::executor_work_guard<Executor>> acceptWork;
  std::thread acceptThread;
  std::vector<net::executor_work_guard<Executor>> work;
  std::optional<Acceptor> acceptor;
  std::optional<Timer> pause;
  std::size_t nextContext = 0;  // where the next connection goes, in turn
  std::shared_ptr<Edge> edge;
  std::vector<std::thread> threads;

  Impl(ServerOptions serverOptions, Handler serverHandler)
      : options(std::move(serverOptions)),
        handler(std::move(serverHandler)),
        edge(std::make_shared<Edge>(limitsOf(options))) {
    const int n = options.ioThreads > 0 ? options.ioThreads : 1;
    for (int i = 0; i < n; ++i) contexts.push_back(std::make_unique<net::io_context>(1));
    acceptor.emplace(acceptContext.get_executor());
    pause.emplace(acceptContext.get_executor());
  }

  // Takes the connections waiting in the listen queue until it is empty,
  // a batch a turn, then waits for more.
  void accept() {
    for (int taken = 0; taken < kAcceptsPerTurn; ++taken) {
      // Those giving way to newcomers are still open: the next waits in the
      // backlog until one is gone, its descriptor never taken from files.
      // When nobody can give way it is told the server is busy.
      if (edge->ledger.full() && edge->ledger.makeWay()) {
        pauseAccepting();
        return;
      }
      sockaddr_storage peer{};
      socklen_t length = sizeof peer;
      const int descriptor =
          ::accept4(acceptor->native_handle(), reinterpret_cast<sockaddr*>(&peer), &length,
                    SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (descriptor >= 0) {
        admit(descriptor, peer, length);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The waiting client stays in the backlog: accepting again at once
        // would only fail again. Wait until one of ours closes (the one
        // waiting longest for its head, when there is one), or a moment.
        edge->ledger.shedLongest();
        pauseAccepting();
        return;
      }
      // The queue is empty (or the listener closed: the wait then fails).
      acceptor->async_wait(net::socket_base::wait_read, [this](beast::error_code ec) {
        if (!ec && acceptor->is_open()) accept();
      });
      return;
    }
    net::post(acceptor->get_executor(), [this] {
      if (acceptor->is_open()) accept();
    });
  }

  // Accepts again when a connection is gone, or after a moment.
  void pauseAccepting() {
    edge->acceptPaused = true;
    pause->expires_after(std::chrono::milliseconds(250));
    pause->async_wait([this](beast::error_code) {
      edge->acceptPaused = false;
      if (acceptor->is_open()) accept();
    });
  }

  void admit(int descriptor, const sockaddr_storage& peer, socklen_t length) {
    tcp::endpoint endpoint;
    if (length > endpoint.capacity()) {
      ::close(descriptor);
      return;
    }
    std::memcpy(endpoint.data(), &peer, length);
    endpoint.resize(length);
    std::string host = endpoint.address().to_string();
    const bool proxied = isTrusted(options.trustedProxies, host);
    // A newcomer the ledger has no place for costs nothing beyond its accept
    // and its turning away.
    auto place = edge->ledger.takePlace(clientKey(host), !proxied);
    if (!place) {
      turnAway(descriptor);
      return;
    }
    net::io_context& home = *contexts[nextContext];
    auto connection =
        std::make_shared<Connection>(home, std::move(host), proxied, edge, options, handler);
    // The socket is set up before the ledger knows the connection: from then
    // on another thread may tell it to give way, and its close runs on the
    // connection's own thread.
    beast::error_code ec;
    connection->socket().assign(endpoint.protocol(), descriptor, ec);
    if (ec) {
      ::close(descriptor);
      return;
    }
    connection->socket().set_option(tcp::no_delay(true), ec);
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentLowWater,
                 sizeof kUnsentLowWater);
    edge->ledger.admit(*connection, std::move(place));
    nextContext = (nextContext + 1) % contexts.size();
    connection->start();
  }

  // A connection ended: a paused acceptor may have a descriptor again.
  void connectionReleased() {
    net::post(acceptContext.get_executor(), [this] {
      if (edge->acceptPaused) pause->cancel();
    });
  }
};

Server::Server(ServerOptions options, Handler handler)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

Server::~Server() {
  stop();
}

void Server::start() {
  auto& im = *impl_;
  beast::error_code ec;
  auto address = net::ip::make_address(im.options.address, ec);
  if (ec) throw std::runtime_error("invalid listen address " + im.options.address);
  tcp::endpoint endpoint(address, im.options.port);
  im.acceptor->open(endpoint.protocol(), ec);
  if (!ec) im.acceptor->set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) im.acceptor->bind(endpoint, ec);
  if (!ec) im.acceptor->listen(net::socket_base::max_listen_connections, ec);
  if (!ec) im.acceptor->non_blocking(true, ec);
  if (ec)
    throw std::runtime_error("cannot listen on port " + std::to_string(im.options.port) + ": " +
                             ec.message());
  for (auto& context : im.contexts) im.work.push_back(net::make_work_guard(*context));
  {
    std::lock_guard lock(im.edge->mutex);
    im.edge->released = [&im] { im.connectionReleased(); };
  }
  for (std::size_t i = 0; i < im.contexts.size(); ++i)
    im.threads.emplace_back([&ioc = *im.contexts[i], name = "ov-io " + std::to_string(i)] {
      pthread_setname_np(pthread_self(), name.c_str());
      runIo(ioc);
    });
  im.acceptWork.emplace(net::make_work_guard(im.acceptContext));
  net::post(im.acceptContext.get_executor(), [&im] { im.accept(); });
  im.acceptThread = std::thread([&im] {
    pthread_setname_np(pthread_self(), "ov-accept");
    im.acceptContext.run();
  });
}

void Server::stop() {
  if (!impl_) return;
  auto& im = *impl_;
  if (im.threads.empty()) return;
  {
    std::lock_guard lock(im.edge->mutex);
    im.edge->released = nullptr;
  }
  net::post(im.acceptContext.get_executor(), [&im] {
    beast::error_code ignored;
    im.acceptor->close(ignored);
    im.pause->cancel();
  });
  im.acceptWork.reset();
  im.acceptContext.stop();
  if (im.acceptThread.joinable()) im.acceptThread.join();
  im.work.clear();
  for (auto& context : im.contexts) context->stop();
  for (auto& t : im.threads) t.join();
  im.threads.clear();
  beast::error_code ignored;
  im.acceptor->close(ignored);  // in case the close above never ran
}

std::uint16_t Server::port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor->local_endpoint(ec);
  return ec ? impl_->options.port : endpoint.port();
}

}  // namespace http
