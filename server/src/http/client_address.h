// Whom a request comes from, for the rate limits, the connection cap and the log. Behind a
// reverse proxy every connection comes from the proxy; then, and only on a connection from an
// address named as the proxy's, the client's address is the last X-Forwarded-For entry, which
// the proxy itself wrote. A client that connects directly and writes the header is not
// believed, and neither is an entry that is not an address.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

class ClientAddress {
 public:
  // `proxies`: addresses ("10.0.0.5") or networks ("10.0.0.0/24"); none means this machine's
  // loopback, where the README's nginx runs. Throws std::invalid_argument for a bad one.
  ClientAddress(bool trustProxy, const std::vector<std::string>& proxies);

  // The connection comes from a proxy whose X-Forwarded-For is believed.
  bool isProxy(const boost::asio::ip::address& peer) const;
  // `forwardedFor`: the request's last X-Forwarded-For field, empty when it has none.
  std::string of(const boost::asio::ip::address& peer, std::string_view forwardedFor) const;

 private:
  bool trustProxy_;
  std::vector<std::variant<boost::asio::ip::network_v4, boost::asio::ip::network_v6>> proxies_;
};

// "10.0.0.5", "10.0.0.0/24", "::1", "fd00::/8": what ClientAddress takes as a proxy.
bool isAddressOrNetwork(const std::string& text);

// The address as the log and the limits name it: an IPv4 address mapped into IPv6 as IPv4.
std::string addressText(const boost::asio::ip::address& address);

}  // namespace server
