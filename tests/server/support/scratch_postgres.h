// A PostgreSQL cluster of the test's own: initdb into a temporary folder as an unprivileged
// user, a server on a free port of 127.0.0.1, stopped and removed when the object goes (a test
// that fails half-way included). Skipped where PostgreSQL is not installed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace server::test {

struct ScratchOptions {
  // Every role but the superuser signs in with its password over TCP (scram-sha-256), as on an
  // operator's server; the superuser is trusted, so the test can set the cluster up.
  bool passwords = false;
};

class ScratchPostgres {
 public:
  // Nothing when PostgreSQL's programs are not installed; throws when they fail.
  static std::unique_ptr<ScratchPostgres> start(ScratchOptions options = {});
  ~ScratchPostgres();
  ScratchPostgres(const ScratchPostgres&) = delete;
  ScratchPostgres& operator=(const ScratchPostgres&) = delete;

  int port() const { return port_; }
  // One of PostgreSQL's programs (psql …), of the cluster's version.
  std::filesystem::path program(const std::string& name) const { return bin_ / name; }
  // postgresql://USER@127.0.0.1:PORT/postgres
  std::string url() const;
  // A new, empty database of the cluster, made by its superuser; its URL.
  std::string createDatabase(const std::string& name) const;

  // The database going away under the servers and coming back on the same port.
  void stop();
  void restart();

 private:
  ScratchPostgres() = default;
  void ctl(const std::string& args) const;

  std::filesystem::path bin_;
  std::filesystem::path root_;  // data, socket and log
  std::string user_;            // empty: the current user
  int port_ = 0;
};

// A free TCP port of 127.0.0.1 (free when asked; a test takes it at once).
int freePort();

}  // namespace server::test
