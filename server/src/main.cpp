// robo-orchard-server [--db sqlite:FILE | --db postgresql://…] [--listen HOST:PORT] …
// robo-orchard-server --db sqlite:FILE backup COPY
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "api/leaderboard_service.h"
#include "db/leaderboard_store.h"
#include "db/sqlite_backup.h"
#include "http/http_front.h"
#include "http/request_log.h"
#include "limits/shared_rate_limits.h"
#include "metrics/measured_verifier.h"
#include "metrics/server_metrics.h"
#include "ro/stderr_line.h"
#include "server_options.h"
#include "verify/game_run_verifier.h"
#include "verify/verify_worker.h"
#include "verify/worker_pool.h"

namespace {

// As the game finds its files, under the server's own name so that the server installs without
// the game: ../share/robo-orchard-server beside the binary (installed, or the build folder's
// link to assets/), unless --assets says otherwise.
std::filesystem::path assetsOr(const std::filesystem::path& given) {
  if (!given.empty()) return given;
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return self.parent_path().parent_path() / "share" / "robo-orchard-server";
}

int serve(const server::ServerOptions& options) {
  // The signals that end the server are taken by one thread, before any other starts.
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGINT);
  sigaddset(&endings, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  std::vector<std::string> worker;
  if (options.verifier.empty()) {
    const std::filesystem::path assets = assetsOr(options.assets);
    // Without them every genuine run would replay otherwise than it was played.
    if (const auto problem = server::gameFilesProblem(assets)) {
      ro::writeStderrLine("the game's files are needed to verify runs: " + *problem +
                          " (--assets names their folder)");
      return 1;
    }
    worker = {std::filesystem::read_symlink("/proc/self/exe").string(), "--verify-worker",
              "--assets", assets.string()};
  } else {
    worker = {options.verifier};
  }
  const int workers = options.workers > 0
                          ? options.workers
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int logFd =
      options.requestLog == "-"
          ? STDERR_FILENO
          : ::open(options.requestLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  if (logFd < 0) {
    ro::writeStderrLine("cannot open the request log " + options.requestLog);
    return 1;
  }
  try {
    server::ServerMetrics metrics;
    server::WorkerPool pool({.command = worker, .workers = workers});
    server::MeasuredVerifier verifier(pool, metrics, workers);
    server::LeaderboardStore store(
        options.database, {.connections = options.connections, .timing = [&metrics](auto took) {
                             metrics.databaseOperation("board", took);
                           }});
    // On PostgreSQL every server spends from the same rate limits; SQLite has one server.
    std::unique_ptr<server::SharedRateLimits> sharedLimits;
    if (options.database.dialect == server::Dialect::kPostgres) {
      sharedLimits = std::make_unique<server::SharedRateLimits>(
          options.database, options.connections,
          [&metrics](auto took) { metrics.databaseOperation("limits", took); });
    }
    server::LeaderboardService service(store, verifier,
                                       {.leaderboardId = options.leaderboardId,
                                        .runsPerAddress = options.runsPerAddress,
                                        .runsPerPlayer = options.runsPerPlayer,
                                        .readsPerAddress = options.readsPerAddress,
                                        .nowMs = {},
                                        .sharedLimits = sharedLimits.get()});
    const server::RequestLog log(logFd);
    server::HttpFront front(service,
                            {.threads = options.threads,
                             .corsOrigins = options.corsOrigins,
                             .trustProxy = options.trustProxy,
                             .proxies = options.proxies,
                             .limits = {.connectionsPerAddress = options.connectionsPerAddress},
                             .metrics = &metrics,
                             .log = &log});
    if (!front.bind(options.host, options.port)) {
      ro::writeStderrLine("cannot listen on " + options.host + ":" + std::to_string(options.port));
      return 1;
    }
    // Tests and scripts wait for this line (and read the port from it when 0 was asked).
    std::cout << "listening on " << options.host << ":" << front.port() << " with "
              << options.database.shown() << std::endl;
    std::thread ender([&] {
      int signal = 0;
      sigwait(&endings, &signal);
      front.stop();
    });
    const bool drained = front.serve();
    pthread_kill(ender.native_handle(), SIGTERM);  // when serve() ended on its own
    ender.join();
    if (!drained) {
      // A request still waits on the database or a verifier: nothing it had not committed was
      // accepted, and nothing else may be destroyed under it, so the process ends here.
      ro::writeStderrLine("stopped with requests unfinished");
      std::_Exit(0);
    }
    return 0;
  } catch (const server::DatabaseError& error) {
    ro::writeStderrLine(std::string("database ") + options.database.shown() + ": " + error.what());
    return 1;
  } catch (const std::runtime_error& error) {
    ro::writeStderrLine(error.what());
    return 1;
  }
}

// `backup FILE`: SQLite's online backup of the live file; PostgreSQL has its own tools.
int backup(const server::ServerOptions& options) {
  if (options.database.dialect != server::Dialect::kSqlite) {
    ro::writeStderrLine("backup copies a SQLite database; back up PostgreSQL with pg_dump");
    return 2;
  }
  try {
    const auto pages = server::backupSqlite(options.database.target, *options.backupTo);
    std::cout << "backed up " << options.database.shown() << " to " << options.backupTo->string()
              << " (" << pages << " pages)" << std::endl;
    return 0;
  } catch (const server::DatabaseError& error) {
    ro::writeStderrLine(std::string("backup: ") + error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    ro::writeStderrLine(std::string("backup: ") + error.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  ro::setStderrProgramName("robo-orchard-server");
  auto parsed = server::parseServerOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const auto& options = std::get<server::ServerOptions>(parsed);
  if (options.verifyWorker) {
    // Files gone since the server started: no worker, and every run is unavailable, not refused.
    const std::filesystem::path assets = assetsOr(options.assets);
    if (const auto problem = server::gameFilesProblem(assets)) {
      ro::writeStderrLine("the game's files are needed to verify runs: " + *problem);
      return 1;
    }
    const auto verifier = server::makeGameRunVerifier(assets);
    return server::runVerifyWorker(*verifier, STDIN_FILENO, STDOUT_FILENO);
  }
  if (options.backupTo) return backup(options);
  return serve(options);
}
