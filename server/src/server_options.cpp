/*
 * Turns the command line into ServerOptions, or into the exit status to leave with. CLI11 writes
 * the simple options straight into the struct, while the database, the listening address and the
 * three rates arrive as text in local strings and are parsed afterwards. Those later checks stop
 * at the first problem, tell it on stderr and give status 2, the same as a CLI11 error. The
 * helpers report a problem as a string, an empty one meaning success, and write their result only
 * once everything in it has been accepted.
 */
#include "server_options.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "http/client_address.h"
#include "ro/stderr_line.h"

namespace server {

namespace {

// "RATE" or "RATE/BURST", requests a second and at once.
std::string readRate(const std::string& text, RateLimit& limit) {
  // "5/30" gives a rate of 5 and a burst of 30; "5" alone has no slash, so substr takes the whole
  // text and the burst equals the rate.
  const auto slash = text.find('/');
  try {
    std::size_t used = 0;
    const double rate = std::stod(text.substr(0, slash), &used);
    // stod stops at the first character it cannot use, so the count must match the length: "5x"
    // reads as 5 with one character of two used, and is refused.
    if (used != text.substr(0, slash).size() || rate <= 0) return "bad rate '" + text + "'";
    double burst = rate;
    if (slash != std::string::npos) {
      const std::string tail = text.substr(slash + 1);
      burst = std::stod(tail, &used);
      if (used != tail.size() || burst < 1) return "bad burst in '" + text + "'";
    }
    limit = {rate, burst};
    return {};
  } catch (const std::exception&) {
    // stod throws when there is no number, as in "abc" or the empty tail of "5/", and when the
    // number is out of range.
    return "bad rate '" + text + "' (RATE or RATE/BURST)";
  }
}

std::string readListen(const std::string& text, ServerOptions& options) {
  // Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8080" gives the
  // host "::1", its brackets removed below, and port 8080.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return "expected HOST:PORT";
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  const std::string port = text.substr(colon + 1);
  int value = -1;
  // from_chars does not throw and skips no spaces. An empty port fails with an error, "80a" stops
  // short of the end, and "-1" parses but falls to the range check.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (error != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) {
    return "bad port '" + port + "'";
  }
  options.host = host;
  options.port = value;
  return {};
}

}  // namespace

std::variant<ServerOptions, int> parseServerOptions(int argc, char** argv) {
  ServerOptions options;
  CLI::App app{"The shared Robo Orchard leaderboard: every run is replayed before it counts."};
  // These defaults win over the ones in ServerOptions, because the strings are parsed into the
  // struct even when the option was not given. A default changed there must be changed here too.
  std::string db = "sqlite:robo-orchard.db";
  std::string listen = "127.0.0.1:8080";
  std::string runsPerAddress = "5/30", runsPerPlayer = "2/20", readsPerAddress = "20/60";
  // capture_default_str() records the variable's value at this call for the help text, so the
  // default has to be set before the option is added.
  app.add_option("--db", db, "sqlite:FILE or postgresql://USER@HOST:PORT/DB")
      ->capture_default_str();
  app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free one)")
      ->capture_default_str();
  app.add_option("--leaderboard-id", options.leaderboardId, "the board of the total score")
      ->capture_default_str();
  app.add_option("--cors-origin", options.corsOrigins,
                 "an origin whose pages may call the API (repeat for more; * for any)");
  app.add_flag("--trust-proxy", options.trustProxy,
               "take the client's address from X-Forwarded-For (only behind a reverse proxy)");
  app.add_option("--proxy", options.proxies,
                 "the proxy's address or network whose X-Forwarded-For is believed (repeat for "
                 "more; default: this machine's loopback)");
  // Zero is kept as it is here; serve() in main.cpp replaces it with the processor count.
  app.add_option("--workers", options.workers, "replay verification processes (0: one a core)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--threads", options.threads,
                 "requests worked on at once (any number of connections are served)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--connections-per-address", options.connectionsPerAddress,
                 "connections one address may hold at once")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--request-log", options.requestLog,
                 "a file to append one line per request to (-: stderr)")
      ->capture_default_str();
  app.add_option("--db-connections", options.connections, "database connections")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--runs-per-address", runsPerAddress, "runs a second per address, /BURST")
      ->capture_default_str();
  app.add_option("--runs-per-player", runsPerPlayer, "runs a second per player, /BURST")
      ->capture_default_str();
  app.add_option("--reads-per-address", readsPerAddress, "reads a second per address, /BURST")
      ->capture_default_str();
  app.add_option("--assets", options.assets,
                 "the game's files (default: ../share/robo-orchard-server beside the binary)");
  app.add_option("--verifier", options.verifier, "a worker program other than this one");
  // serve() puts this flag, followed by --assets, on the command line of the workers it starts, so
  // renaming either means changing it there as well.
  app.add_flag("--verify-worker", options.verifyWorker, "run as a verification worker")
      ->group("");  // started by the server itself
  std::filesystem::path backupTo;
  CLI::App* backup = app.add_subcommand(
      "backup", "copy the live SQLite database of --db to FILE while servers keep serving it");
  backup->add_option("FILE", backupTo, "the copy (replaced when it exists)")->required();
  backup->fallthrough();  // `backup FILE --db …` as well as `--db … backup FILE`
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help by an exception as well. exit() prints the help or the error and
    // returns 0 only for the former kind; its various error codes all become 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // True only when the subcommand was given. main() chooses between backup and serving by whether
  // backupTo holds a value, so it must stay empty otherwise.
  if (*backup) options.backupTo = backupTo;
  auto bad = [](const std::string& option, const std::string& problem) {
    ro::writeStderrLine(option + ": " + problem);
    return 2;
  };
  // From here on the checks also run for `backup` and for a verification worker, so a bad --listen
  // ends those too.
  const auto url = parseDatabaseUrl(db);
  if (!url) return bad("--db", "expected sqlite:FILE or postgresql://…");
  options.database = *url;
  if (auto problem = readListen(listen, options); !problem.empty()) return bad("--listen", problem);
  for (const std::string& proxy : options.proxies) {
    if (!isAddressOrNetwork(proxy)) return bad("--proxy", "not an address or network: " + proxy);
  }
  // Each tuple pairs a text with the address of its limit in options, so readRate() fills the
  // struct directly, and with the option's name for the message.
  for (auto [text, limit, name] :
       {std::tuple{runsPerAddress, &options.runsPerAddress, "--runs-per-address"},
        std::tuple{runsPerPlayer, &options.runsPerPlayer, "--runs-per-player"},
        std::tuple{readsPerAddress, &options.readsPerAddress, "--reads-per-address"}}) {
    if (auto problem = readRate(text, *limit); !problem.empty()) return bad(name, problem);
  }
  return options;
}

}  // namespace server
