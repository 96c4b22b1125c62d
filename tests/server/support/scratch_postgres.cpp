/*
 * Finds the installed PostgreSQL programs, makes a cluster in a folder under /tmp and runs its
 * server through pg_ctl. The steps of start() have a fixed order: the folder's owner before
 * initdb, the sign-in rules after it and before the server starts. Starting again goes through
 * ctl() with the same port and data folder, so the server is found under the same url().
 */
#include "scratch_postgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "db/postgres_session.h"

namespace server::test {

namespace {
std::optional<std::filesystem::path> postgresBin() {
  const std::filesystem::path root = "/usr/lib/postgresql";
  std::error_code error;
  std::optional<std::filesystem::path> found;
  // A missing folder sets `error` and gives an empty loop, hence nothing. Among several versions
  // the last one listed wins, and the order of listing is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb")) found = entry.path() / "bin";
  }
  return found;
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}
}  // namespace

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which makes bind pick a free one; getsockname then tells which.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::unique_ptr<ScratchPostgres> ScratchPostgres::start(ScratchOptions options) {
  const auto bin = postgresBin();
  if (!bin) return nullptr;
  std::unique_ptr<ScratchPostgres> owned(new ScratchPostgres);
  ScratchPostgres& pg = *owned;
  pg.bin_ = *bin;
  char pattern[] = "/tmp/ro-pg-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  pg.root_ = pattern;
  // PostgreSQL refuses to run as root: as root the cluster belongs to nobody.
  if (::geteuid() == 0) {
    pg.user_ = "nobody";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::chown(pattern, nobody->pw_uid, nobody->pw_gid) != 0) {
      throw std::runtime_error("cannot hand the cluster's folder to nobody");
    }
  }
  pg.port_ = freePort();
  const std::string user = pg.user_.empty() ? "" : "runuser -u " + pg.user_ + " -- ";
  // -U names the superuser that url() signs in as. The log lies beside `data`, since initdb wants
  // that folder empty.
  shell(user + (pg.bin_ / "initdb").string() + " -A trust -U leaderboard -D " +
        (pg.root_ / "data").string() + " >" + (pg.root_ / "initdb.log").string() + " 2>&1");
  // The first matching line decides: leaderboard over TCP stops at the second, another role
  // reaches the third and needs its password.
  if (options.passwords) {
    // Rewritten in place, so it stays the cluster owner's.
    std::ofstream(pg.root_ / "data" / "pg_hba.conf", std::ios::trunc)
        << "local all all trust\n"
           "host all leaderboard 127.0.0.1/32 trust\n"
           "host all all 127.0.0.1/32 scram-sha-256\n";
  }
  pg.ctl("start -w");
  return owned;
}

ScratchPostgres::~ScratchPostgres() {
  if (root_.empty()) return;
  try {
    // The data is about to be deleted, so an orderly shutdown is not needed. ctl() throws when no
    // server runs, as after a failed start.
    ctl("stop -m immediate");
  } catch (const std::exception&) {
  }
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ScratchPostgres::ctl(const std::string& args) const {
  const std::string user = user_.empty() ? "" : "runuser -u " + user_ + " -- ";
  const std::string options = "-p " + std::to_string(port_) + " -k " + root_.string() +
                              " -c listen_addresses=127.0.0.1 -c fsync=on";
  shell(user + (bin_ / "pg_ctl").string() + " -D " + (root_ / "data").string() + " -l " +
        (root_ / "server.log").string() + " -o '" + options + "' " + args + " >/dev/null 2>&1");
}

// "fast" breaks off open sessions, where "smart" would wait for the clients to leave.
void ScratchPostgres::stop() { ctl("stop -w -m fast"); }
void ScratchPostgres::restart() { ctl("start -w"); }

std::string ScratchPostgres::url() const {
  return "postgresql://leaderboard@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string ScratchPostgres::createDatabase(const std::string& name) const {
  // The name is not quoted, so PostgreSQL folds it to lower case while the URL keeps it as given:
  // pass a plain lower-case name.
  PostgresSession(url()).execute("CREATE DATABASE " + name);
  std::string other = url();
  other.replace(other.rfind('/') + 1, std::string::npos, name);
  return other;
}

}  // namespace server::test
