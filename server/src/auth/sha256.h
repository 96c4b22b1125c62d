// SHA-256 through OpenSSL, as lowercase hex: the replay's identity and the stored form of a
// player's secret.
#pragma once

#include <string>
#include <string_view>

namespace server {

std::string sha256Hex(std::string_view bytes);

}  // namespace server
