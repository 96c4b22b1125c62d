// A PostgreSQL cluster of the test's own: initdb into a temporary folder as an unprivileged
// user, a server on a free port of 127.0.0.1, stopped and removed when the object goes (a test
// that fails half-way included). Skipped where PostgreSQL is not installed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace server::test {

class ScratchPostgres {
 public:
  // Nothing when PostgreSQL's programs are not installed; throws when they fail.
  static std::unique_ptr<ScratchPostgres> start();
  ~ScratchPostgres();
  ScratchPostgres(const ScratchPostgres&) = delete;
  ScratchPostgres& operator=(const ScratchPostgres&) = delete;

  int port() const { return port_; }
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
