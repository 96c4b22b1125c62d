/*
 * Drives one connection as a chain of asynchronous steps: wait, read the head, read the body if
 * one is still due, work, write, then wait again or close. state_ names the current step and stays
 * kClosed once close() has run, so completion handlers check it before they go on. Each pending
 * handler holds a shared_ptr to the connection and so keeps it alive. Only the call to the routes
 * runs on a request thread; its result is posted back to the connection's executor, where the rest
 * happens.
 */
#include "http/connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "metrics/server_metrics.h"

namespace server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

namespace {

// Static storage: the asynchronous write in onHead() reads these bytes after that function has
// returned.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::size_t kFirstRead = 1024;

}  // namespace

Connection::Connection(tcp::socket socket, asio::ip::address peer, FrontState& front,
                       std::optional<ConnectionCounter::Ticket> ticket)
    : stream_(std::move(socket)),
      peer_(std::move(peer)),
      front_(front),
      ticket_(std::move(ticket)),
      // Room for the largest head and a little: a client sending more before its head is
      // whole runs into the head's limit, not into memory.
      buffer_(front.limits.maxHeadBytes + kFirstRead),
      address_(addressText(peer_)) {}

Connection::~Connection() {
  // A raw pointer, because shared_from_this() no longer works inside a destructor.
  front_.remove(this);
  if (front_.metrics) front_.metrics->connectionClosed();
}

void Connection::start() {
  // Needs a shared_ptr that already owns the connection, which is why this is not done in the
  // constructor.
  front_.add(shared_from_this());
  if (front_.metrics) front_.metrics->connectionOpened();
  waitForRequest();
}

void Connection::stop() {
  // A head not yet whole does not count as a request. In the later states the request runs on, and
  // answer() and waitForRequest() see front_.stopping and end the connection after it.
  if (state_ == State::kIdle || state_ == State::kHead) close();
}

void Connection::close() {
  // Many paths lead here, some of them twice, so a second call does nothing. Closing the stream
  // makes pending operations complete with an error; their handlers then find kClosed and return.
  if (state_ == State::kClosed) return;
  state_ = State::kClosed;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.close();
}

void Connection::waitForRequest() {
  if (front_.stopping) return close();
  state_ = State::kIdle;
  reader_.reset();
  request_ = {};
  response_.reset();
  bodyBytes_.reset();
  // A request that fails before its head is understood must not be logged with the method or
  // forwarded address of the one before it.
  method_ = "-";
  address_ = addressText(peer_);
  if (buffer_.size() > 0) return readHead();  // the next request came with the last one
  // A kept connection costs its socket and a little memory while it waits; the buffer a big
  // head grew is given back.
  buffer_.shrink_to_fit();
  stream_.expires_after(front_.limits.idleTimeout);
  // Waiting with a plain read keeps the idle deadline apart from the head's, which starts with the
  // first bytes, and needs no parser while nothing has come.
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = shared_from_this()](beast::error_code error, std::size_t read) {
                            if (self->state_ == State::kClosed) return;
                            self->buffer_.commit(read);
                            if (error) return self->close();  // gone, or idle for too long
                            self->readHead();
                          });
}

void Connection::readHead() {
  state_ = State::kHead;
  // Time is counted from here, so the idle wait before a request is not part of its duration.
  started_ = std::chrono::steady_clock::now();
  reader_.emplace(front_.limits);
  stream_.expires_after(front_.limits.headTimeout);
  http::async_read_header(
      stream_, buffer_, reader_->parser(),
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHead(error); });
}

void Connection::onHead(const beast::error_code& error) {
  if (state_ == State::kClosed) return;
  // The request line may be in even when the rest of the head was refused.
  const auto& head = reader_->parser().get();
  // A method unknown to the library is recorded as "other", never in the client's own words; "-"
  // remains when none was read.
  if (head.method() != http::verb::unknown) {
    method_ = std::string(to_string(head.method()));
  } else if (!head.method_string().empty()) {
    method_ = "other";
  }
  if (error == beast::error::timeout) {
    record("-", 408);  // a head that never came whole: a client dripping it, or a dead one
    return close();
  }
  if (error) {
    const auto refusal = RequestReader::refusalOf(error);
    // No refusal means there is nothing to tell the client: the connection closes without an
    // answer or a log entry.
    if (!refusal) return close();
    return refuse(*refusal, "-");
  }
  if (const auto refusal = reader_->headRefusal()) return refuse(*refusal, "-");
  if (const std::size_t bytes = reader_->bodyBytes(); bytes > 0) {
    // Reserved before "100 Continue" is sent, so a client that waits for it learns of the 503
    // without sending its body. The reservation is held until write() begins.
    bodyBytes_ = front_.bodies.reserve(bytes);
    if (!bodyBytes_) {
      return refuse(errorResponse(503, "the server is busy; try again later", 1), "-");
    }
  }
  // A request without a body is complete once its head is, and goes straight to work.
  if (reader_->parser().is_done()) return work();
  if (!reader_->expectsContinue()) return readBody();
  stream_.expires_after(front_.limits.writeTimeout);
  asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (self->state_ == State::kClosed) return;
                      if (error) return self->close();
                      self->readBody();
                    });
}

void Connection::readBody() {
  state_ = State::kBody;
  stream_.expires_after(front_.limits.bodyDeadline(reader_->bodyBytes()));
  http::async_read(
      stream_, buffer_, reader_->parser(),
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onBody(error); });
}

void Connection::onBody(const beast::error_code& error) {
  if (state_ == State::kClosed) return;
  if (error == beast::error::timeout) {
    record("-", 408);  // the client cannot hear it now: the deadline closed the socket
    return close();
  }
  if (error) {
    const auto refusal = RequestReader::refusalOf(error);
    if (!refusal) return close();
    return refuse(*refusal, "-");
  }
  work();
}

void Connection::work() {
  state_ = State::kWorking;
  // No read or write is pending while the service works, so no deadline applies, and a client that
  // leaves is noticed only when the answer is written.
  stream_.expires_never();
  request_ = reader_->parser().release();
  reader_.reset();
  std::string_view forwarded;
  const auto [first, end] = request_.equal_range("X-Forwarded-For");
  // Keeps the last field of that name, since a client may send one of its own ahead of the
  // proxy's. With none the view stays empty and the peer's address is used.
  for (auto field = first; field != end; ++field) forwarded = field->value();
  address_ = front_.clientAddress.of(peer_, forwarded);
  ++front_.working;
  if (front_.metrics) front_.metrics->requestsWaiting(+1);
  // The request thread reads request_ and address_ without a lock. That holds because nothing on
  // the strand changes them between this post and answer().
  asio::post(front_.requestThreads, [self = shared_from_this()] {
    FrontState& front = self->front_;
    if (front.metrics) front.metrics->requestsWaiting(-1);
    RoutedAnswer routed;
    try {
      routed = front.routes.answer(self->request_, self->address_);
    } catch (const std::exception&) {
      // An exception becomes a 500 here; let out of the handler, it would reach the request thread
      // itself.
      routed = {front.routes.respond(errorResponse(500, "the server could not do it"),
                                     self->request_[http::field::origin], self->request_.version()),
                "-"};
    }
    const bool keepAlive = self->request_.keep_alive();
    asio::post(self->executor(), [self, routed = std::move(routed), keepAlive]() mutable {
      self->answer(std::move(routed.response), routed.route, keepAlive);
    });
    // Counted down only after the answer has been posted, so at zero no request is still queued,
    // running or waiting to hand its answer over.
    --front.working;
  });
}

void Connection::answer(HttpResponse response, std::string_view route, bool keepAlive) {
  if (state_ == State::kClosed) {
    record(route, static_cast<int>(response.result_int()));  // done, but nobody to tell
    return;
  }
  // The decision is stored in the response: the client reads it there, and so does afterAnswer()
  // when it chooses between another request and the close.
  response.keep_alive(keepAlive && !front_.stopping);
  request_ = {};  // the body is not needed any more
  write(std::move(response), route, &Connection::afterAnswer);
}

void Connection::afterAnswer() {
  if (response_->keep_alive()) return waitForRequest();
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  close();
}

void Connection::refuse(const ApiResponse& refusal, std::string_view route) {
  // What of the head was read: a refusal for its size comes once its fields are in.
  std::string_view origin;
  // HTTP/1.1 unless the head says 1.0, also when no usable version was read.
  unsigned version = 11;
  if (reader_) {
    origin = reader_->parser().get()[http::field::origin];
    if (reader_->parser().get().version() == 10) version = 10;
  }
  HttpResponse response = front_.routes.respond(refusal, origin, version);
  response.keep_alive(false);
  // `origin` points into the reader's message, so the reader may go only after respond() has used
  // it.
  reader_.reset();
  write(std::move(response), route, &Connection::closeAfterDiscarding);
}

void Connection::write(HttpResponse response, std::string_view route, void (Connection::*then)()) {
  state_ = State::kWriting;
  // The write refers to the response until it completes, so it lives in the member and not in this
  // call. `route` is kept as a view for just as long and must point to lasting text.
  response_ = std::move(response);
  // answer() or refuse() has dropped the body by now, so its bytes can go back to the budget for
  // other connections.
  bodyBytes_.reset();
  stream_.expires_after(front_.limits.writeTimeout);
  http::async_write(stream_, *response_,
                    [self = shared_from_this(), route, then](beast::error_code error, std::size_t) {
                      // Recorded before the checks, so an answer whose write failed, or whose
                      // connection closed meanwhile, is still counted.
                      self->record(route, static_cast<int>(self->response_->result_int()));
                      if (self->state_ == State::kClosed) return;
                      if (error) return self->close();
                      ((*self).*then)();
                    });
}

void Connection::closeAfterDiscarding() {
  state_ = State::kClosing;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(1s);  // for the whole of it, however the client trickles
  buffer_.clear();
  // A read loop: each completion starts the next read with a copy of this object, and the copy's
  // `self` keeps the connection alive. It ends when the client closes, the deadline passes or
  // close() is called. Clearing the buffer each time keeps it from growing with what the client
  // sends.
  struct Discard {
    std::shared_ptr<Connection> self;
    void operator()(beast::error_code error = {}, std::size_t = 0) const {
      if (self->state_ == State::kClosed) return;
      if (error) return self->close();
      self->buffer_.clear();
      self->stream_.async_read_some(self->buffer_.prepare(kFirstRead), *this);
    }
  };
  // The first call uses the default arguments, no error and no bytes, and so just starts the first
  // read.
  Discard{shared_from_this()}();
}

void Connection::record(std::string_view route, int status) {
  // The duration uses the steady clock, which a change of the system's time cannot bend; the wall
  // clock below only dates the entry.
  const auto took = std::chrono::steady_clock::now() - started_;
  if (front_.metrics) front_.metrics->request(method_, route, status, took);
  if (front_.log) {
    front_.log->write({.at = std::chrono::system_clock::now(),
                       .address = address_,
                       .method = method_,
                       .route = route,
                       .status = status,
                       .took = took});
  }
}

}  // namespace server
