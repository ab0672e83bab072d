#include "platform/http/Server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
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
#include "platform/http/Url.h"

namespace http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

class Connection;

class ExchangeImpl final : public Exchange {
 public:
  ExchangeImpl(std::shared_ptr<Connection> connection, Request request)
      : connection_(std::move(connection)), request_(std::move(request)) {}
  // An exchange dropped unanswered still ends its answer, so the browser
  // never waits for nothing.
  ~ExchangeImpl() override {
    if (!answered_) respond(Response::text(500, "Internal Server Error\n"));
    else if (streaming_ && !ended_) endStream();
  }
  const Request& request() const override { return request_; }
  void respond(Response response) override;
  void beginStream(int status, HeaderList headers) override;
  void writeChunk(std::string data) override;
  void endStream() override;

 private:
  std::shared_ptr<Connection> connection_;
  Request request_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> streaming_{false};
  std::atomic<bool> ended_{false};
};

// Connections alive per client address, shared by the acceptor and the
// connections (which may outlive the server's own state by a little).
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, int> perAddress;
  std::function<void()> released;  // told when a connection ends

  bool admit(const std::string& address, int cap) {
    std::lock_guard lock(mutex);
    int& n = perAddress[address];
    if (cap > 0 && n >= cap) {
      if (n == 0) perAddress.erase(address);
      return false;
    }
    ++n;
    return true;
  }
  void release(const std::string& address) {
    std::function<void()> tell;
    {
      std::lock_guard lock(mutex);
      auto it = perAddress.find(address);
      if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
      tell = released;
    }
    if (tell) tell();
  }
};

bool isTrusted(const std::vector<std::string>& proxies, std::string_view address) {
  return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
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
    if (!isTrusted(proxies, item)) return std::string(item);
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

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::string remoteHost, std::shared_ptr<Registry> registry,
             const ServerOptions& options, const Handler& handler)
      : stream_(std::move(socket)),
        idleTimer_(stream_.get_executor()),
        options_(options),
        handler_(handler),
        remoteHost_(std::move(remoteHost)),
        registry_(std::move(registry)) {}
  ~Connection() { registry_->release(remoteHost_); }

  void start() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

  // Streaming, called by the exchange from any thread; kept in order.
  void streamHead(int status, HeaderList headers, bool keepAlive) {
    net::dispatch(stream_.get_executor(), [self = shared_from_this(), status,
                                           headers = std::move(headers), keepAlive]() mutable {
      auto head = std::make_shared<bhttp::response<bhttp::empty_body>>();
      head->version(11);
      head->result(static_cast<unsigned>(status));
      for (auto& [name, value] : headers) head->insert(name, value);
      head->set(bhttp::field::server, "ORVENTAPLISTO");
      head->keep_alive(keepAlive);
      head->chunked(true);
      auto serializer = std::make_shared<bhttp::response_serializer<bhttp::empty_body>>(*head);
      self->streamKeepAlive_ = keepAlive;
      self->enqueue([self, head, serializer](auto done) {
        bhttp::async_write_header(self->stream_, *serializer,
                                  [head, serializer, done](beast::error_code ec, std::size_t) { done(ec); });
      });
    });
  }
  void streamChunk(std::string data) {
    auto buffer = std::make_shared<std::string>(std::move(data));
    net::dispatch(stream_.get_executor(), [self = shared_from_this(), buffer] {
      if (buffer->empty()) return;  // an empty chunk would end the body
      self->enqueue([self, buffer](auto done) {
        net::async_write(self->stream_, bhttp::make_chunk(net::buffer(*buffer)),
                         [buffer, done](beast::error_code ec, std::size_t) { done(ec); });
      });
    });
  }
  void streamEnd() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->enqueue([self](auto done) {
        net::async_write(self->stream_, bhttp::make_chunk_last(),
                         [done](beast::error_code ec, std::size_t) { done(ec); });
      });
      self->enqueue([self](auto done) {
        if (self->streamKeepAlive_ && !self->streamFailed_) self->read();
        else self->close();
        done({});
      });
    });
  }

  // Called by the exchange from any thread.
  void send(Response response, bool headOnly, bool keepAlive) {
    net::dispatch(stream_.get_executor(),
                  [self = shared_from_this(), response = std::move(response), headOnly,
                   keepAlive]() mutable { self->write(std::move(response), headOnly, keepAlive); });
  }

 private:
  // The head is read up to its blank line first, so that nothing of the
  // body is read before the planner has seen the head.
  void read() {
    streamFailed_ = false;
    stringParser_.reset();
    fileParser_.reset();
    headParser_.emplace();
    headParser_->header_limit(static_cast<std::uint32_t>(options_.maxHeaderBytes));
    // The plan sets the limit, after the head (none would refuse every body
    // here: this Beast compares lengths with an empty optional).
    headParser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    headScanned_ = 0;
    idleAfter(std::chrono::seconds(options_.idleSeconds));
    readHead();
  }

  void readHead() {
    std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    size_t from = headScanned_ > 3 ? headScanned_ - 3 : 0;
    size_t end = data.find("\r\n\r\n", from);
    if (end != std::string_view::npos) {
      onHead(data.substr(0, end + 4));
      return;
    }
    headScanned_ = data.size();
    if (data.size() > options_.maxHeaderBytes) {
      refuse(Response::text(431, std::string(statusReason(431)) + "\n"));
      return;
    }
    stream_.async_read_some(buffer_.prepare(8192),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) {
                                self->onReadFailed(ec);
                                return;
                              }
                              self->buffer_.commit(n);
                              self->readHead();
                            });
  }

  void onReadFailed(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::bad_descriptor ||
        ec == net::error::eof) {
      close();
      return;
    }
    int status = 400;
    if (ec == bhttp::error::body_limit) status = 413;
    if (ec == bhttp::error::header_limit) status = 431;
    refuse(Response::text(status, std::string(statusReason(status)) + "\n"));
  }

  void onHead(std::string_view head) {
    if (head.size() > options_.maxHeaderBytes) {
      refuse(Response::text(431, std::string(statusReason(431)) + "\n"));
      return;
    }
    beast::error_code ec;
    if (hasFoldedLine(head)) ec = bhttp::error::bad_value;
    if (!ec) headParser_->put(net::buffer(head.data(), head.size()), ec);
    if (!ec && !headParser_->is_header_done()) ec = bhttp::error::bad_value;
    buffer_.consume(head.size());
    if (ec) {
      onReadFailed(ec);
      return;
    }
    const auto& message = headParser_->get();
    auto request = std::make_shared<Request>();
    request->method = std::string(message.method_string());
    request->target = std::string(message.target());
    for (const auto& field : message)
      request->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request->remoteHost = remoteHost_;
    if (isTrusted(options_.trustedProxies, remoteHost_))
      request->forwardedFor =
          forwardedClient(request->header("X-Forwarded-For"), options_.trustedProxies);
    request->keepAlive = message.keep_alive();
    headOnly_ = message.method() == bhttp::verb::head;
    keepAlive_ = request->keepAlive;

    // Only chunked is a transfer coding we read; any other would leave the
    // body's end unknown (RFC 9112 6.1).
    auto coding = request->header("Transfer-Encoding");
    if (message.count(bhttp::field::transfer_encoding) > 1 ||
        (!coding.empty() && !base::iequals(base::trimView(coding), "chunked"))) {
      refuse(Response::text(400, "Bad Request\n"));
      return;
    }
    auto [path, query] = splitTarget(request->target);
    request->query = std::string(query);
    auto decoded = percentDecode(path);
    if (!decoded || path.empty() || path.front() != '/') {
      refuse(Response::text(400, "Bad Request\n"));
      return;
    }
    request->path = std::move(*decoded);

    BodyPlan plan;
    plan.limit = options_.maxBodyBytes;
    if (options_.planBody) {
      try {
        plan = options_.planBody(*request);
      } catch (const std::exception&) {
        plan.refusal = Response::text(500, "Internal Server Error\n");
      }
    }
    if (plan.refusal) {
      refuse(std::move(*plan.refusal));
      return;
    }
    auto declared = headParser_->content_length();
    if (declared && *declared > plan.limit) {
      refuse(Response::text(413, std::string(statusReason(413)) + "\n"));
      return;
    }
    if (headParser_->is_done()) {
      dispatch(std::move(request));
      return;
    }
    if (base::iequals(request->header("Expect"), "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      net::async_write(
          stream_, net::buffer(kContinue),
          [self = shared_from_this(), request, plan](beast::error_code ec, std::size_t) mutable {
            if (ec)
              self->close();
            else
              self->readBody(std::move(request), std::move(plan));
          });
      return;
    }
    readBody(std::move(request), std::move(plan));
  }

  void readBody(std::shared_ptr<Request> request, BodyPlan plan) {
    if (!plan.file.empty()) {
      fileParser_.emplace(std::move(*headParser_));
      fileParser_->body_limit(plan.limit);
      beast::error_code ec;
      fileParser_->get().body().open(plan.file.c_str(), beast::file_mode::write, ec);
      if (ec) {
        refuse(Response::text(500, "Internal Server Error\n"));
        return;
      }
      bhttp::async_read(stream_, buffer_, *fileParser_,
                        [self = shared_from_this(), request, file = plan.file](
                            beast::error_code ec, std::size_t) mutable {
                          self->fileParser_->get().body().close();
                          if (ec) {
                            std::error_code ignored;
                            std::filesystem::remove(file, ignored);
                            self->onReadFailed(ec);
                            return;
                          }
                          request->bodyFile = file.string();
                          self->dispatch(std::move(request));
                        });
      return;
    }
    stringParser_.emplace(std::move(*headParser_));
    stringParser_->body_limit(plan.limit);
    bhttp::async_read(
        stream_, buffer_, *stringParser_,
        [self = shared_from_this(), request](beast::error_code ec, std::size_t) mutable {
          if (ec) {
            self->onReadFailed(ec);
            return;
          }
          request->body = std::move(self->stringParser_->get().body());
          self->dispatch(std::move(request));
        });
  }

  void dispatch(std::shared_ptr<Request> request) {
    idleNever();  // the handler may take its time; no I/O is pending meanwhile
    auto exchange = std::make_shared<ExchangeImpl>(shared_from_this(), std::move(*request));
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
    headOnly_ = false;
    write(std::move(response), false, false, true);
  }

  void lingerThenClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    idleAfter(std::chrono::seconds(2));
    buffer_.clear();
    drain();
  }
  void drain() {
    if (drained_ > kMaxDrainBytes) {
      close();
      return;
    }
    stream_.async_read_some(buffer_.prepare(16384),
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

  void write(Response response, bool headOnly, bool keepAlive, bool linger = false) {
    auto body = response.body ? response.body : std::make_shared<const std::string>();
    auto message = std::make_shared<bhttp::response<bhttp::span_body<const char>>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->insert(name, value);
    message->set(bhttp::field::server, "ORVENTAPLISTO");
    message->keep_alive(keepAlive);
    if (headOnly) {
      message->content_length(body->size());
    } else {
      message->body() = beast::span<const char>(body->data(), body->size());
      message->prepare_payload();
    }
    idleAfter(std::chrono::seconds(options_.idleSeconds));
    auto done = [self = shared_from_this(), message, body, keepAlive, linger](beast::error_code ec,
                                                                              std::size_t) {
      if (!ec && linger) {
        self->lingerThenClose();
        return;
      }
      if (ec || !keepAlive) {
        self->close();
        return;
      }
      self->read();
    };
    if (headOnly) {
      auto serializer = std::make_shared<bhttp::response_serializer<bhttp::span_body<const char>>>(*message);
      bhttp::async_write_header(stream_, *serializer,
                                [serializer, done](beast::error_code ec, std::size_t n) { done(ec, n); });
    } else {
      bhttp::async_write(stream_, *message, done);
    }
  }

  // The connection closes when no I/O moved its deadline in time. One timer
  // per connection, set again only when it fires: a request on a kept-alive
  // connection moves the deadline without touching the kernel's timer.
  void idleAfter(std::chrono::steady_clock::duration idle) {
    idleDeadline_ = std::chrono::steady_clock::now() + idle;
    if (!idleArmed_) armIdle();
  }
  void idleNever() { idleDeadline_ = std::chrono::steady_clock::time_point::max(); }
  void armIdle() {
    idleArmed_ = true;
    idleTimer_.expires_at(idleDeadline_);
    idleTimer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
      auto self = weak.lock();
      if (!self) return;
      self->idleArmed_ = false;
      if (ec || self->idleDeadline_ == std::chrono::steady_clock::time_point::max()) return;
      if (std::chrono::steady_clock::now() >= self->idleDeadline_)
        self->close();  // pending reads and writes end with an error
      else
        self->armIdle();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  // Stream writes run one after another on the strand.
  using Step = std::function<void(std::function<void(beast::error_code)>)>;
  void enqueue(Step step) {
    steps_.push_back(std::move(step));
    if (!writing_) next();
  }
  void next() {
    if (steps_.empty()) {
      writing_ = false;
      return;
    }
    writing_ = true;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    idleAfter(std::chrono::seconds(options_.idleSeconds));
    step([self = shared_from_this()](beast::error_code ec) {
      if (ec) self->streamFailed_ = true;
      self->next();
    });
  }

  static constexpr std::size_t kMaxDrainBytes = 1024 * 1024;

  friend class ExchangeImpl;
  std::deque<Step> steps_;
  bool writing_ = false;
  bool streamKeepAlive_ = true;
  bool streamFailed_ = false;
  beast::tcp_stream stream_;
  net::steady_timer idleTimer_;
  std::chrono::steady_clock::time_point idleDeadline_;
  bool idleArmed_ = false;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::empty_body>> headParser_;
  std::optional<bhttp::request_parser<bhttp::string_body>> stringParser_;
  std::optional<bhttp::request_parser<bhttp::file_body>> fileParser_;
  std::size_t headScanned_ = 0;
  std::size_t drained_ = 0;
  const ServerOptions& options_;
  const Handler& handler_;
  std::string remoteHost_;
  std::shared_ptr<Registry> registry_;
  bool headOnly_ = false;
  bool keepAlive_ = true;
};

void ExchangeImpl::respond(Response response) {
  if (answered_.exchange(true)) return;
  connection_->send(std::move(response), connection_->headOnly_, connection_->keepAlive_);
}

void ExchangeImpl::beginStream(int status, HeaderList headers) {
  if (answered_.exchange(true)) return;
  streaming_ = true;
  connection_->streamHead(status, std::move(headers), connection_->keepAlive_);
}

void ExchangeImpl::writeChunk(std::string data) {
  if (streaming_ && !ended_) connection_->streamChunk(std::move(data));
}

void ExchangeImpl::endStream() {
  if (streaming_ && !ended_.exchange(true)) connection_->streamEnd();
}

// The answer to a connection over its address's cap; it is all it gets.
constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Retry-After: 5\r\nConnection: close\r\nContent-Length: 12\r\n\r\nServer busy\n";

void turnAway(tcp::socket socket) {
  auto held = std::make_shared<tcp::socket>(std::move(socket));
  net::async_write(*held, net::buffer(kBusyAnswer.data(), kBusyAnswer.size()),
                   [held](beast::error_code, std::size_t) {
                     beast::error_code ignored;
                     held->shutdown(tcp::socket::shutdown_both, ignored);
                     held->close(ignored);
                   });
}

bool outOfDescriptors(const beast::error_code& ec) {
  return ec == net::error::no_descriptors ||
         ec == boost::system::errc::too_many_files_open_in_system ||
         ec == net::error::no_buffer_space || ec == net::error::no_memory;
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
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  net::steady_timer pause{ioc};
  bool paused = false;  // on the acceptor's strand
  std::shared_ptr<Registry> registry = std::make_shared<Registry>();
  std::vector<std::thread> threads;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
  net::strand<net::io_context::executor_type> acceptStrand{ioc.get_executor()};

  void accept() {
    acceptor.async_accept(
        net::make_strand(ioc),
        net::bind_executor(acceptStrand, [this](beast::error_code ec, tcp::socket socket) {
          if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
          if (outOfDescriptors(ec)) {
            // The waiting client stays in the backlog: accepting again at once
            // would only fail again. Wait until one of ours closes, or a moment.
            paused = true;
            pause.expires_after(std::chrono::milliseconds(250));
            pause.async_wait(net::bind_executor(acceptStrand, [this](beast::error_code) {
              paused = false;
              if (acceptor.is_open()) accept();
            }));
            return;
          }
          if (!ec) admit(std::move(socket));
          accept();
        }));
  }

  void admit(tcp::socket socket) {
    beast::error_code ec;
    auto endpoint = socket.remote_endpoint(ec);
    if (ec) return;
    std::string host = endpoint.address().to_string();
    int cap = isTrusted(options.trustedProxies, host) ? 0 : options.maxConnectionsPerAddress;
    if (!registry->admit(host, cap)) {
      turnAway(std::move(socket));
      return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    std::make_shared<Connection>(std::move(socket), std::move(host), registry, options, handler)
        ->start();
  }

  // A connection ended: a paused acceptor may have a descriptor again.
  void connectionReleased() {
    net::post(acceptStrand, [this] {
      if (paused) pause.cancel();
    });
  }
};

Server::Server(ServerOptions options, Handler handler) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->handler = std::move(handler);
}

Server::~Server() { stop(); }

void Server::start() {
  auto& im = *impl_;
  beast::error_code ec;
  auto address = net::ip::make_address(im.options.address, ec);
  if (ec) throw std::runtime_error("invalid listen address " + im.options.address);
  tcp::endpoint endpoint(address, im.options.port);
  im.acceptor.open(endpoint.protocol(), ec);
  if (!ec) im.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) im.acceptor.bind(endpoint, ec);
  if (!ec) im.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on port " + std::to_string(im.options.port) + ": " +
                             ec.message());
  im.work.emplace(im.ioc.get_executor());
  {
    std::lock_guard lock(im.registry->mutex);
    im.registry->released = [&im] { im.connectionReleased(); };
  }
  net::post(im.acceptStrand, [&im] { im.accept(); });
  int n = im.options.ioThreads > 0 ? im.options.ioThreads : 1;
  for (int i = 0; i < n; ++i) im.threads.emplace_back([&im] { runIo(im.ioc); });
}

void Server::stop() {
  if (!impl_) return;
  auto& im = *impl_;
  if (im.threads.empty()) return;
  {
    std::lock_guard lock(im.registry->mutex);
    im.registry->released = nullptr;
  }
  net::post(im.acceptStrand, [&im] {
    beast::error_code ignored;
    im.acceptor.close(ignored);
    im.pause.cancel();
  });
  im.work.reset();
  im.ioc.stop();
  for (auto& t : im.threads) t.join();
  im.threads.clear();
}

std::uint16_t Server::port() const {
  beast::error_code ec;
  auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? impl_->options.port : endpoint.port();
}

}  // namespace http
