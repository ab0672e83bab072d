#include "platform/http/Server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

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

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, const ServerOptions& options, const Handler& handler)
      : stream_(std::move(socket)), options_(options), handler_(handler) {
    beast::error_code ec;
    auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) remoteHost_ = endpoint.address().to_string();
  }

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
  void read() {
    streamFailed_ = false;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(options_.maxHeaderBytes));
    parser_->body_limit(options_.maxBodyBytes);
    stream_.expires_after(std::chrono::seconds(options_.idleSeconds));
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->onRead(ec);
                      });
  }

  void onRead(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof) {
      close();
      return;
    }
    if (ec) {
      int status = 400;
      if (ec == bhttp::error::body_limit) status = 413;
      if (ec == bhttp::error::header_limit) status = 431;
      write(Response::text(status, std::string(statusReason(status)) + "\n"), false, false);
      return;
    }
    stream_.expires_never();  // the handler may take its time; no I/O is pending meanwhile

    auto& message = parser_->get();
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    auto [path, query] = splitTarget(request.target);
    request.query = std::string(query);
    auto decoded = percentDecode(path);
    for (const auto& field : message)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = std::move(message.body());
    request.remoteHost = remoteHost_;
    if (auto fwd = request.header("X-Forwarded-For"); !fwd.empty())
      request.forwardedFor = std::string(fwd.substr(0, fwd.find(',')));
    request.keepAlive = message.keep_alive();
    bool headOnly = message.method() == bhttp::verb::head;
    bool keepAlive = request.keepAlive;

    if (!decoded || path.empty() || path.front() != '/') {
      write(Response::text(400, "Bad Request\n"), false, false);
      return;
    }
    request.path = std::move(*decoded);

    headOnly_ = headOnly;
    keepAlive_ = keepAlive;
    auto exchange = std::make_shared<ExchangeImpl>(shared_from_this(), std::move(request));
    try {
      handler_(exchange);
    } catch (const std::exception&) {
      exchange->respond(Response::text(500, "Internal Server Error\n"));
    }
  }

  void write(Response response, bool headOnly, bool keepAlive) {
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
    stream_.expires_after(std::chrono::seconds(options_.idleSeconds));
    auto done = [self = shared_from_this(), message, body, keepAlive](beast::error_code ec,
                                                                      std::size_t) {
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
    stream_.expires_after(std::chrono::seconds(options_.idleSeconds));
    step([self = shared_from_this()](beast::error_code ec) {
      if (ec) self->streamFailed_ = true;
      self->next();
    });
  }

  friend class ExchangeImpl;
  std::deque<Step> steps_;
  bool writing_ = false;
  bool streamKeepAlive_ = true;
  bool streamFailed_ = false;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  const ServerOptions& options_;
  const Handler& handler_;
  std::string remoteHost_;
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

}  // namespace

struct Server::Impl {
  ServerOptions options;
  Handler handler;
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  std::vector<std::thread> threads;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;

  void accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), options, handler)->start();
      }
      accept();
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
  im.accept();
  int n = im.options.ioThreads > 0 ? im.options.ioThreads : 1;
  for (int i = 0; i < n; ++i) im.threads.emplace_back([&im] { im.ioc.run(); });
}

void Server::stop() {
  if (!impl_) return;
  auto& im = *impl_;
  if (im.threads.empty()) return;
  net::post(im.ioc, [&im] {
    beast::error_code ignored;
    im.acceptor.close(ignored);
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
