// Debian's nginx of the test's own, running the project's site configuration
// (server/nginx/robo-orchard.conf, as the docs recommend it) in front of the test's servers: on
// a free port of 127.0.0.1, with a self-signed certificate made with openssl for the file's
// server name, stopped and removed when the object goes. Nothing where nginx is not installed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "http_client.h"

namespace server::test {

class ScratchNginx {
 public:
  // `upstreams`: the ports of the two servers the file names. Throws when nginx fails.
  static std::unique_ptr<ScratchNginx> start(const std::vector<int>& upstreams);
  ~ScratchNginx();
  ScratchNginx(const ScratchNginx&) = delete;
  ScratchNginx& operator=(const ScratchNginx&) = delete;

  int port() const { return port_; }
  // How a client reaches it over TLS, trusting its certificate, from `from` when given.
  ConnectOptions client(const std::string& from = {}) const;

 private:
  ScratchNginx() = default;

  std::filesystem::path root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace server::test
