/*
 * Decides under which address a request is counted. The constructor parses the proxy list into
 * networks once; of() asks isProxy() about the peer and reads the forwarded value only when the
 * peer is a proxy, else it names the peer. Peer and client addresses go through plain() before
 * they are compared or printed, so an IPv4 host has one name however it arrives.
 */
#include "http/client_address.h"

#include <optional>
#include <stdexcept>

namespace server {

namespace asio = boost::asio;

namespace {

asio::ip::address plain(const asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

using Network = std::variant<asio::ip::network_v4, asio::ip::network_v6>;

std::optional<Network> networkOf(const std::string& text) {
  boost::system::error_code error;
  const bool v6 = text.find(':') != std::string::npos;
  const std::string network =
      text.find('/') == std::string::npos ? text + (v6 ? "/128" : "/32") : text;
  Network parsed = v6 ? Network(asio::ip::make_network_v6(network, error))
                      : Network(asio::ip::make_network_v4(network, error));
  if (error) return std::nullopt;
  return parsed;
}

}  // namespace

std::string addressText(const asio::ip::address& address) { return plain(address).to_string(); }

bool isAddressOrNetwork(const std::string& text) { return networkOf(text).has_value(); }

ClientAddress::ClientAddress(bool trustProxy, const std::vector<std::string>& proxies)
    : trustProxy_(trustProxy) {
  for (const std::string& text : proxies) {
    const auto network = networkOf(text);
    if (!network) throw std::invalid_argument("not an address or network: '" + text + "'");
    proxies_.push_back(*network);
  }
}

bool ClientAddress::isProxy(const asio::ip::address& peer) const {
  if (!trustProxy_) return false;
  const asio::ip::address address = plain(peer);
  if (proxies_.empty()) return address.is_loopback();
  for (const auto& proxy : proxies_) {
    if (const auto* v4 = std::get_if<asio::ip::network_v4>(&proxy)) {
      if (address.is_v4() &&
          asio::ip::make_network_v4(address.to_v4(), v4->prefix_length()).canonical() ==
              v4->canonical()) {
        return true;
      }
    } else if (const auto* v6 = std::get_if<asio::ip::network_v6>(&proxy)) {
      if (address.is_v6() &&
          asio::ip::make_network_v6(address.to_v6(), v6->prefix_length()).canonical() ==
              v6->canonical()) {
        return true;
      }
    }
  }
  return false;
}

std::string ClientAddress::of(const asio::ip::address& peer, std::string_view forwardedFor) const {
  if (forwardedFor.empty() || !isProxy(peer)) return addressText(peer);
  const auto comma = forwardedFor.rfind(',');
  std::string_view last = forwardedFor.substr(comma == std::string_view::npos ? 0 : comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  boost::system::error_code error;
  const auto client = asio::ip::make_address(std::string(last), error);
  // The proxy wrote nothing usable: the request is counted as the proxy's own.
  if (error) return addressText(peer);
  return addressText(client);
}

}  // namespace server
