// The leaderboard server's goals, each measured in one run beside its reference:
//
//   server_bench submit [--db sqlite|postgres] [--seconds S] [--clients C] [--workers W]
//                       [--replay FILE]
//     verified submissions a second, closed loop, every one a distinct run; beside it the
//     verifier pool alone on the same runs (the ceiling the database and HTTP leave).
//   server_bench read [--db sqlite|postgres] [--players N] [--rate R] [--seconds S]
//     leaderboard pages (half the top, half around a random player) at a fixed rate, open loop
//     (latency counted from when a request was due, so a stall is not hidden); beside it
//     /v1/health at the same rate, which touches the database only with "SELECT 1".
//   server_bench start [--servers N] [--rounds R]
//     N servers started at the same moment on a PostgreSQL database nobody has touched, R times
//     (each a fresh database): how many started, and how long the slowest took to listen;
//     beside it one server started alone on a fresh database.
//
// Every load is bounded in time and goes to 127.0.0.1 only. Without --replay the runs are the
// tests' fake ones, so the figure is the server's own cost without the game's replay.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <latch>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "db/database_url.h"
#include "db/migrations.h"
#include "fake_run.h"
#include "figure.h"
#include "scratch_postgres.h"
#include "server_process.h"
#include "temp_files.h"
#include "verify/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using server::test::ScratchPostgres;
using server::test::ServerProcess;

const std::vector<std::string> kNoLimits = {"--runs-per-address",  "1e9/1e9",
                                            "--runs-per-player",   "1e9/1e9",
                                            "--reads-per-address", "1e9/1e9"};

std::string playerId(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

// The database the server runs on: a file in a scratch folder, or a scratch cluster.
struct Database {
  ro::test::TempDir dir;
  std::unique_ptr<ScratchPostgres> postgres;
  std::string url;

  explicit Database(const std::string& kind) {
    if (kind == "postgres") {
      postgres = ScratchPostgres::start();
      if (!postgres) throw std::runtime_error("PostgreSQL is not installed");
      url = postgres->url();
    } else {
      url = "sqlite:" + (dir / "board.db").string();
    }
  }
};

// Distinct runs: with a real replay, its seed line is changed (the checker's schedule clears
// the level in every look the seed can draw); else fake runs with a salt.
class Runs {
 public:
  explicit Runs(const std::string& replayFile) {
    if (replayFile.empty()) return;
    std::ifstream in(replayFile);
    std::stringstream text;
    text << in.rdbuf();
    replay_ = text.str();
    const auto seed = replay_.find("\nseed ");
    if (seed == std::string::npos) throw std::runtime_error(replayFile + " has no seed line");
    seedAt_ = seed + 6;
    seedEnd_ = replay_.find('\n', seedAt_);
  }
  std::string run(int n) const {
    if (replay_.empty()) return server::test::fakeReplay({.level = 10, .score = 9, .salt = n});
    return replay_.substr(0, seedAt_) + std::to_string(1700000000 + n) + replay_.substr(seedEnd_);
  }
  bool real() const { return !replay_.empty(); }

 private:
  std::string replay_;
  std::size_t seedAt_ = 0, seedEnd_ = 0;
};

std::string body(int player, const std::string& replay) {
  return nlohmann::json{{"player", playerId(player)},
                        {"secret", std::string(64, 'a')},
                        {"name", "P" + std::to_string(player)},
                        {"replay", replay}}
      .dump();
}

void figure(const std::string& what, const std::string& ours, const std::string& reference,
            const std::string& goal, bool met) {
  std::printf("figure | %s | %s | %s | %s | %s\n", what.c_str(), ours.c_str(), reference.c_str(),
              goal.c_str(), met ? "yes" : "**no**");
  std::fflush(stdout);
}

int submit(const std::string& db, double seconds, int clients, int workers,
           const std::string& replayFile) {
  const Runs runs(replayFile);
  // The reference: the verifier pool alone, on the same kind of runs, with as many callers.
  double poolRate = 0;
  {
    std::vector<std::string> command;
    if (runs.real()) {
      command = {RO_BENCH_SERVER, "--verify-worker"};
    } else {
      command = {RO_BENCH_FAKE_WORKER};
    }
    server::WorkerPool pool({.command = command, .workers = workers});
    std::atomic<int> done = 0;
    std::atomic<int> next = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds / 2);
    std::vector<std::thread> callers;
    for (int c = 0; c < clients; ++c) {
      callers.emplace_back([&] {
        while (Clock::now() < end) {
          if (pool.verify(runs.run(next++)).kind == server::Verdict::Kind::kVerified) ++done;
        }
      });
    }
    for (auto& t : callers) t.join();
    poolRate = done / (seconds / 2);
  }

  Database database(db);
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--workers", std::to_string(workers), "--threads",
                           std::to_string(clients * 2 + 8), "--db-connections", "16"});
  ServerProcess server(database.url, args, runs.real());
  std::atomic<int> accepted = 0, failed = 0;
  std::atomic<int> next = 0;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  std::vector<std::thread> senders;
  for (int c = 0; c < clients; ++c) {
    senders.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.port());
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30);
      while (Clock::now() < end) {
        const int n = next++;
        // A thousand players, each with many runs: the board moves all the time.
        const auto result = client.Post("/v1/runs", body(1 + (n * 7919 + c) % 1000, runs.run(n)),
                                        "application/json");
        if (result && result->status == 200) {
          ++accepted;
        } else if (failed++ < 3) {
          std::fprintf(stderr, "not accepted after %.2f s on connection %d: %s\n",
                       std::chrono::duration<double>(Clock::now() - start).count(), c,
                       result ? result->body.c_str() : httplib::to_string(result.error()).c_str());
        }
      }
    });
  }
  for (auto& t : senders) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double rate = accepted / elapsed;
  std::fprintf(stderr, "%s: %d accepted, %d not, in %.1f s with %d clients and %d workers\n",
               db.c_str(), accepted.load(), failed.load(), elapsed, clients, workers);
  const std::string kind = runs.real() ? "level-10 runs" : "fake runs";
  figure("verified submissions a second (" + kind + ", " + db + ")",
         std::to_string(static_cast<int>(rate)) + "/s",
         "the verifier pool alone " + std::to_string(static_cast<int>(poolRate)) + "/s", "≥ 1000/s",
         rate >= 1000 && failed == 0);
  return 0;
}

// A million players in one statement, with the board's counts to match, as the server's own
// writes would leave them (totals 0 to 47, each reached at its own millisecond).
void seedPlayers(const std::string& url, int players) {
  const auto parsed = server::parseDatabaseUrl(url).value();
  const std::unique_ptr<server::SqlSession> session = server::openSession(parsed);
  server::migrate(*session);
  const std::string n = std::to_string(players);
  if (parsed.dialect == server::Dialect::kSqlite) {
    session->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     n +
                     "), p(i, total) AS MATERIALIZED (SELECT i, abs(random()) % 48 FROM n) "
                     "INSERT INTO players SELECT printf('%032x', i), 'x', 'P' || i, total, "
                     "((1048575 - total) << 42) | (1700000000000 + i), 0 FROM p");
  } else {
    session->execute(
        "INSERT INTO players SELECT lpad(to_hex(i), 32, '0'), 'x', 'P' || i, total, "
        "((1048575 - total) << 42) | (1700000000000 + i), 0 FROM "
        "(SELECT i, floor(random() * 48)::bigint AS total FROM generate_series(1, " +
        n + ") i) p");
  }
  session->execute(
      "INSERT INTO total_counts SELECT total, 0, COUNT(*) FROM players GROUP BY total");
  // What autovacuum would have done by the time a real board had grown so large.
  if (parsed.dialect == server::Dialect::kPostgres) session->execute("VACUUM ANALYZE");
}

struct Latencies {
  std::vector<double> ms;
  double percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * ms.size()))];
  }
};

// Requests at `rate` a second for `seconds`, spread over threads with a connection each; the
// latency of each from the moment it was due.
Latencies paced(int port, double rate, double seconds,
                const std::function<std::string(std::mt19937&)>& path) {
  const int threads = 16;
  const auto start = Clock::now() + 100ms;
  const int total = static_cast<int>(rate * seconds);
  std::vector<Latencies> each(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = t; i < total; i += threads) {
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(i / rate));
        std::this_thread::sleep_until(due);
        const auto result = client.Get(path(random));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
        each[static_cast<std::size_t>(t)].ms.push_back(result && result->status == 200 ? ms : 1e9);
      }
    });
  }
  for (auto& th : pool) th.join();
  Latencies all;
  for (auto& l : each) all.ms.insert(all.ms.end(), l.ms.begin(), l.ms.end());
  return all;
}

int read(const std::string& db, int players, double rate, double seconds) {
  Database database(db);
  const auto seeding = Clock::now();
  seedPlayers(database.url, players);
  std::fprintf(stderr, "%d players stored in %.1f s\n", players,
               std::chrono::duration<double>(Clock::now() - seeding).count());
  ServerProcess server(database.url, kNoLimits);
  auto pages = [players](std::mt19937& random) {
    if (random() % 2 == 0) return std::string("/v1/leaderboards/orchard-total-score?limit=10");
    const int player = 1 + static_cast<int>(random() % static_cast<unsigned>(players));
    return "/v1/leaderboards/orchard-total-score?limit=10&around=" + playerId(player);
  };
  auto health = [](std::mt19937&) { return std::string("/v1/health"); };
  paced(server.port(), rate, 1, pages);  // warm the caches
  Latencies board = paced(server.port(), rate, seconds, pages);
  Latencies reference = paced(server.port(), rate, seconds, health);
  const double p99 = board.percentile(0.99);
  std::fprintf(stderr, "pages: p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu\n",
               board.percentile(0.5), p99, board.percentile(1.0), board.ms.size());
  char ours[80], ref[80];
  std::snprintf(ours, sizeof ours, "p99 %.2f ms (p50 %.2f)", p99, board.percentile(0.5));
  std::snprintf(ref, sizeof ref, "/v1/health p99 %.2f ms", reference.percentile(0.99));
  figure("leaderboard page at " + std::to_string(static_cast<int>(rate)) + " reads/s, " +
             std::to_string(players) + " players (" + db + ")",
         ours, ref, "≤ 10 ms", p99 <= 10);
  return 0;
}

// Milliseconds until the server said it listens, with the server, or -1 and nothing when it
// ended instead (its reason on stderr).
std::pair<double, std::unique_ptr<ServerProcess>> startedServer(const std::string& url) {
  const auto begin = Clock::now();
  try {
    auto server = std::make_unique<ServerProcess>(url);
    return {std::chrono::duration<double, std::milli>(Clock::now() - begin).count(),
            std::move(server)};
  } catch (const std::runtime_error&) {
    return {-1, nullptr};
  }
}

int start(int servers, int rounds) {
  Database database("postgres");
  int started = 0;
  std::vector<double> slowest, alone;
  for (int round = 0; round < rounds; ++round) {
    const std::string url = database.postgres->createDatabase("together" + std::to_string(round));
    std::latch go(servers);
    std::vector<std::future<std::pair<double, std::unique_ptr<ServerProcess>>>> starts;
    for (int i = 0; i < servers; ++i) {
      starts.push_back(std::async(std::launch::async, [&go, &url] {
        go.arrive_and_wait();
        return startedServer(url);
      }));
    }
    double worst = 0;
    std::vector<std::unique_ptr<ServerProcess>> running;  // all up at once until the round ends
    for (auto& start : starts) {
      auto [ms, server] = start.get();
      if (server) ++started;
      worst = std::max(worst, ms);
      running.push_back(std::move(server));
    }
    slowest.push_back(worst);
    alone.push_back(
        startedServer(database.postgres->createDatabase("alone" + std::to_string(round))).first);
  }
  const int all = servers * rounds;
  std::fprintf(stderr, "%d of %d servers started (%d at once, %d rounds)\n", started, all, servers,
               rounds);
  const auto spread = ro::bench::spreadOf(slowest);
  figure(
      std::to_string(servers) + " servers started at once on a fresh PostgreSQL, " +
          std::to_string(rounds) + " times",
      std::to_string(started) + " of " + std::to_string(all) + " started (slowest p50 " +
          ro::bench::formatted("%.0f", spread.median) + " ms, max " +
          ro::bench::formatted("%.0f", spread.max) + " ms)",
      "one alone: p50 " + ro::bench::formatted("%.0f", ro::bench::spreadOf(alone).median) + " ms",
      "all start", started == all);
  return started == all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The leaderboard server under bounded load on 127.0.0.1."};
  app.require_subcommand(1);
  std::string db = "sqlite";
  double seconds = 10;
  int clients = 32, workers = 8, players = 1000000;
  double rate = 2000;
  std::string replay;
  auto* submitCommand = app.add_subcommand("submit", "verified submissions a second");
  auto* readCommand = app.add_subcommand("read", "leaderboard page latency at a fixed rate");
  int servers = 4, rounds = 20;
  auto* startCommand =
      app.add_subcommand("start", "servers started together on a fresh PostgreSQL database");
  startCommand->add_option("--servers", servers, "servers started at once")
      ->check(CLI::Range(2, 32));
  startCommand->add_option("--rounds", rounds, "fresh databases, one a round")
      ->check(CLI::Range(1, 200));
  for (auto* command : {submitCommand, readCommand}) {
    command->add_option("--db", db, "sqlite or postgres")
        ->check(CLI::IsMember({"sqlite", "postgres"}));
    command->add_option("--seconds", seconds, "how long the load lasts")->check(CLI::Range(1, 120));
  }
  submitCommand->add_option("--clients", clients, "connections sending at once");
  submitCommand->add_option("--workers", workers, "the server's verification workers");
  submitCommand->add_option("--replay", replay, "a real level-10 replay to send variants of");
  readCommand->add_option("--players", players, "players stored")->check(CLI::Range(1, 5000000));
  readCommand->add_option("--rate", rate, "reads a second")->check(CLI::Range(1, 20000));
  CLI11_PARSE(app, argc, argv);
  try {
    if (*submitCommand) return submit(db, seconds, clients, workers, replay);
    if (*startCommand) return start(servers, rounds);
    return read(db, players, rate, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_bench: %s\n", e.what());
    return 1;
  }
}
