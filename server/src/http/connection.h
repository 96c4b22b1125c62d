// One client connection, from accept to close, on its own strand: it waits for a request (a
// few seconds at most), reads its head and then its body each under a deadline of its own,
// refuses what breaks a limit with an answer before closing, hands a whole request to a
// request thread, and writes the answer. Nothing it does blocks a thread.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "http/front_state.h"
#include "http/request_reader.h"

namespace server {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // `ticket`: the place of its address under the cap; nothing for a trusted proxy's.
  Connection(boost::asio::ip::tcp::socket socket, boost::asio::ip::address peer, FrontState& front,
             std::optional<ConnectionCounter::Ticket> ticket);
  ~Connection();

  void start();
  // The front is stopping: a connection with no request under way closes now; one with a
  // request lets it finish and closes after its answer. On the connection's strand.
  void stop();
  // Closes whatever it was doing. On the connection's strand.
  void close();

  boost::asio::any_io_executor executor() { return stream_.get_executor(); }

 private:
  enum class State { kIdle, kHead, kBody, kWorking, kWriting, kClosing, kClosed };

  void waitForRequest();
  void readHead();
  void onHead(const boost::beast::error_code& error);
  void readBody();
  void onBody(const boost::beast::error_code& error);
  void work();
  void answer(HttpResponse response, std::string_view route, bool keepAlive);
  // The next request on a kept connection, or the close.
  void afterAnswer();
  // Sends a refusal, then closes without taking another request.
  void refuse(const ApiResponse& refusal, std::string_view route);
  // Writes the answer under its deadline, logs it, and goes on with `then` unless the write
  // failed.
  void write(HttpResponse response, std::string_view route, void (Connection::*then)());
  // Stops sending and reads what the client still sends for a moment before closing, so that
  // the refusal reaches it rather than a reset for the bytes left unread.
  void closeAfterDiscarding();
  void record(std::string_view route, int status);

  boost::beast::tcp_stream stream_;
  boost::asio::ip::address peer_;
  FrontState& front_;
  std::optional<ConnectionCounter::Ticket> ticket_;
  boost::beast::flat_buffer buffer_;
  std::optional<RequestReader> reader_;
  std::optional<BodyBudget::Reservation> bodyBytes_;
  HttpRequest request_;
  std::optional<HttpResponse> response_;
  State state_ = State::kIdle;
  std::chrono::steady_clock::time_point started_;
  std::string method_ = "-";
  std::string address_;
};

}  // namespace server
