/*
 * Sets up a throwaway nginx: a folder under /tmp gets a fresh certificate, the project's site file
 * with its ports and certificate paths exchanged, and a main configuration around it; then nginx
 * is launched and its pid read back. The destructor needs that pid and the folder, to stop the
 * master and clear up.
 */
#include "scratch_nginx.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "scratch_postgres.h"

namespace server::test {

namespace {

const char* const kNginx = "/usr/sbin/nginx";
// Goes into the certificate and into the options of client(), which must agree for the TLS
// handshake to succeed.
const std::string kServerName = "scores.example.org";

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Replaces `from` by `to` in `text`, which must hold it: the test runs the file as it is, and
// must be told when it no longer says what the test replaces.
void replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) {
    throw std::runtime_error("robo-orchard.conf no longer says '" + from + "'");
  }
  text.replace(at, from.size(), to);
}

}  // namespace

std::unique_ptr<ScratchNginx> ScratchNginx::start(const std::vector<int>& upstreams) {
  if (::access(kNginx, X_OK) != 0) return nullptr;
  // Owned from the start, so that a throw in a later step still runs the destructor, which removes
  // the folder.
  std::unique_ptr<ScratchNginx> owned(new ScratchNginx);
  ScratchNginx& nginx = *owned;
  char pattern[] = "/tmp/ro-nginx-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  nginx.root_ = pattern;
  // nginx's workers (nobody, when the test runs as root) write request bodies under it.
  ::chmod(pattern, 0755);
  const auto cert = nginx.root_ / "cert.pem";
  const auto key = nginx.root_ / "key.pem";
  // -nodes leaves the key without a passphrase, as nobody is there to type one. The certificate
  // signs itself, so clients are given this same file as their CA.
  shell(
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=" +
      kServerName + " -addext subjectAltName=DNS:" + kServerName + " -keyout " + key.string() +
      " -out " + cert.string() + " >/dev/null 2>&1");

  std::ifstream in(RO_TEST_NGINX_SITE);
  std::stringstream site;
  site << in.rdbuf();
  std::string text = site.str();
  nginx.port_ = freePort();
  // With upstreams {5001, 5002} the file's 8081 becomes 5001 and 8082 becomes 5002; at() throws
  // when fewer than two are given.
  replace(text, "server 127.0.0.1:8081;",
          "server 127.0.0.1:" + std::to_string(upstreams.at(0)) + ";");
  replace(text, "server 127.0.0.1:8082;",
          "server 127.0.0.1:" + std::to_string(upstreams.at(1)) + ";");
  replace(text, "listen 443 ssl", "listen 127.0.0.1:" + std::to_string(nginx.port_) + " ssl");
  replace(text, "/etc/letsencrypt/live/scores.example.org/fullchain.pem", cert.string());
  replace(text, "/etc/letsencrypt/live/scores.example.org/privkey.pem", key.string());
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // nginx reads it.
  std::ofstream(nginx.root_ / "site.conf") << text;

  // What Debian's nginx.conf around sites-enabled/ gives, in the test's own folder.
  const std::string root = nginx.root_.string();
  std::ofstream(nginx.root_ / "nginx.conf") << "worker_processes 2;\n"
                                            << "pid " << root << "/nginx.pid;\n"
                                            << "error_log " << root << "/error.log warn;\n"
                                            << "events { worker_connections 1024; }\n"
                                            << "http {\n"
                                            << "  access_log off;\n"
                                            << "  client_body_temp_path " << root << "/body;\n"
                                            << "  proxy_temp_path " << root << "/proxy;\n"
                                            << "  fastcgi_temp_path " << root << "/fastcgi;\n"
                                            << "  uwsgi_temp_path " << root << "/uwsgi;\n"
                                            << "  scgi_temp_path " << root << "/scgi;\n"
                                            << "  include " << root << "/site.conf;\n"
                                            << "}\n";
  // -e names the error log for the time before the configuration is read. nginx puts itself in the
  // background, so the command returns while the master goes on.
  shell(std::string(kNginx) + " -p " + root + " -e " + root + "/error.log -c " + root +
        "/nginx.conf");
  std::ifstream pid(nginx.root_ / "nginx.pid");
  pid >> nginx.pid_;
  if (nginx.pid_ <= 0) throw std::runtime_error("nginx did not start");
  return owned;
}

ScratchNginx::~ScratchNginx() {
  // kill() with 0 or -1 would reach the test's own process group or every process it may signal,
  // so without a pid nothing is sent. The wait is 500 times 10 ms, about 5 s at most.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // The master is nobody's child here: it has gone once its pid file has.
    for (int i = 0; i < 500 && std::filesystem::exists(root_ / "nginx.pid"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

ConnectOptions ScratchNginx::client(const std::string& from) const {
  // The certificate's path lies in root_, so the options are usable only while this object lives.
  return {.from = from, .caFile = (root_ / "cert.pem").string(), .serverName = kServerName};
}

}  // namespace server::test
