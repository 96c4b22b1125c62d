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
//   server_bench hostile [--connections N] [--kind idle|drip] [--rate R] [--seconds S]
//     N connections held as an attacker holds them (idle, or a head dripped a byte a second;
//     each one the server cuts off is replaced at once), spread over loopback addresses, and
//     reads at R a second from well-behaved clients beside them; the reference is the same
//     reads without the hostile connections, in the same run.
//   server_bench memory [--connections N] [--seconds S]
//     the server's resident memory under N hostile connections, half of them heads of 15 KiB
//     that never end, half chunked bodies of a MiB that never end; beside it, its memory idle.
//   server_bench sigterm [--connections N] [--clients C]
//     SIGTERM while C clients submit runs and N hostile connections drip (half their heads,
//     half a body that never ends): how long the server
//     takes to end, and whether every run it answered "accepted" is kept; beside it, SIGTERM
//     of an idle server.
//
// Every load is bounded in time and goes to 127.0.0.0/8 only. Without --replay the runs are the
// tests' fake ones, so the figure is the server's own cost without the game's replay. The
// hostile loads need many files: the benchmark raises its own limit to the hard one (raise
// that with `ulimit -Hn` where it is below twice the connections).

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "db/database_url.h"
#include "db/leaderboard_store.h"
#include "db/migrations.h"
#include "fake_run.h"
#include "http/http_front.h"
#include "http_client.h"
#include "figure.h"
#include "replay/replay_format.h"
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

// Distinct runs. With a real replay, distinct plays of it: the server credits a play once, so
// a variant with another seed would be the same run. In its longest press the robot rests at the
// top of the screen; variant n lets go there for a tick or a few, once or twice, and presses
// again: it dips and climbs back to the very state it had, so the run ends as the replay says
// (the verifier pool makes sure of it), through states of its own. Variants are written in
// format 1, which costs the verifier a little more than the current format (the replay the
// replayed run keeps is read back to be compared in format 1): the figure errs low. Without a
// replay, the tests' fake runs with a salt.
class Runs {
 public:
  explicit Runs(const std::string& replayFile) {
    if (replayFile.empty()) return;
    std::ifstream in(replayFile);
    std::stringstream text;
    text << in.rdbuf();
    game::ReplayRead read = game::parseReplay(text.str());
    if (!read.replay) throw std::runtime_error(replayFile + ": " + read.problem);
    base_ = std::move(*read.replay);
    base_.format = 1;
    base_.stateHashes.clear();
    const auto& e = base_.events;
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
      const bool press = e[i].kind == game::ReplayEvent::Kind::Down &&
                         e[i + 1].kind == game::ReplayEvent::Kind::Up;
      if (press && e[i + 1].tick - e[i].tick > holdEnd_ - holdStart_) {
        holdAt_ = i + 1;
        holdStart_ = e[i].tick;
        holdEnd_ = e[i + 1].tick;
      }
    }
    // A robot reaches the top in under a second of holding.
    holdStart_ += 60;
    holdEnd_ -= 6;
    if (holdEnd_ - holdStart_ < 100) throw std::runtime_error(replayFile + " has no long press");
  }
  bool real() const { return holdAt_ > 0; }

  std::string run(int n) const {
    if (!real()) return server::test::fakeReplay({.level = 10, .score = 9, .salt = n});
    const std::int64_t span = holdEnd_ - holdStart_;
    const std::int64_t singles = 4 * span;
    std::vector<std::pair<std::int64_t, std::int64_t>> dips;  // (tick let go, ticks away)
    if (n < singles) {
      dips.push_back({holdStart_ + n / 4, 1 + n % 4});
    } else {
      const std::int64_t k = n - singles;
      const std::int64_t first = holdStart_ + (k / 2) % (span / 2);
      const std::int64_t second = first + 4 + (k / 2 / (span / 2)) % (span / 2 - 4);
      dips.push_back({first, 1 + k % 2});
      dips.push_back({second, 1});
    }
    game::Replay variant = base_;
    auto at = variant.events.begin() + static_cast<std::ptrdiff_t>(holdAt_);
    for (const auto& [tick, away] : dips) {
      const game::ReplayEvent held = *std::prev(at);
      at = variant.events.insert(at,
                                 {tick, game::ReplayEvent::Kind::Up, held.touchId, held.x, held.y});
      at = variant.events.insert(std::next(at), {tick + away, game::ReplayEvent::Kind::Down,
                                                 held.touchId, held.x, held.y});
      at = std::next(at);
    }
    return game::formatReplay(variant);
  }

 private:
  game::Replay base_;
  std::size_t holdAt_ = 0;  // the longest press's release, in base_.events
  std::int64_t holdStart_ = 0, holdEnd_ = 0;
};

std::string body(int player, const std::string& replay) {
  return nlohmann::json{{"player", playerId(player)},
                        {"secret", std::string(64, 'a')},
                        {"name", "P" + std::to_string(player)},
                        {"replay", replay}}
      .dump();
}

constexpr auto figure = ro::bench::printFigure;

int submit(const std::string& db, double seconds, int clients, int workers,
           const std::string& replayFile) {
  const Runs runs(replayFile);
  // The reference: the verifier pool alone, on the same kind of runs, with as many callers. The
  // runs it verifies are those the server is sent: distinct plays, each proven.
  double poolRate = 0;
  std::mutex provenLock;
  std::vector<std::string> proven;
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
    std::mutex playsLock;
    std::set<std::string> plays;
    for (int c = 0; c < clients; ++c) {
      callers.emplace_back([&] {
        while (Clock::now() < end) {
          std::string run = runs.run(next++);
          const server::Verdict verdict = pool.verify(run);
          if (verdict.kind != server::Verdict::Kind::kVerified) continue;
          ++done;
          std::scoped_lock lock(playsLock, provenLock);
          if (plays.insert(verdict.run.play).second) proven.push_back(std::move(run));
        }
      });
    }
    for (auto& t : callers) t.join();
    poolRate = done / (seconds / 2);
    std::fprintf(stderr, "the pool proved %d runs, %zu distinct plays\n", done.load(),
                 proven.size());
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
      server::test::HttpClient client(server.port(), 30s);
      while (Clock::now() < end) {
        const int n = next++;
        // Each proven play once; the load ends early when they run out.
        if (runs.real() && n >= static_cast<int>(proven.size())) break;
        const std::string run = runs.real() ? proven[static_cast<std::size_t>(n)] : runs.run(n);
        // A thousand players, each with many runs: the board moves all the time.
        const auto result = client.post("/v1/runs", body(1 + (n * 7919 + c) % 1000, run));
        if (result.status == 200) {
          ++accepted;
        } else if (failed++ < 3) {
          std::fprintf(stderr, "not accepted after %.2f s on connection %d: %s\n",
                       std::chrono::duration<double>(Clock::now() - start).count(), c,
                       result.status != 0 ? result.body.c_str() : "no answer");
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
      server::test::HttpClient client(port);
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = t; i < total; i += threads) {
        const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(i / rate));
        std::this_thread::sleep_until(due);
        const auto result = client.get(path(random));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
        each[static_cast<std::size_t>(t)].ms.push_back(result.status == 200 ? ms : 1e9);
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

// Connections held as an attacker holds them, kept at `count` while the object lives: each
// sends the start of a request and then a byte a second (or nothing, when idle); when the
// server cuts one off at its deadline, a new one takes its place. 50 to an address, under the
// server's cap, from 127.1.0.0/16.
class Hostile {
 public:
  enum class Kind { kIdle, kDrip, kDripBody, kBigHead, kChunkedBody };

  Hostile(int port, int count, Kind kind) : port_(port), kind_(kind) {
    for (int i = 0; i < count; ++i) connections_.push_back(open(i));
    thread_ = std::thread([this] { run(); });
  }
  ~Hostile() {
    stop_ = true;
    thread_.join();
  }
  int replaced() const { return replaced_; }

 private:
  std::unique_ptr<server::test::RawConnection> open(int i) {
    const std::string from =
        "127.1." + std::to_string(1 + i / 50 / 250) + "." + std::to_string(1 + (i / 50) % 250);
    auto connection = std::make_unique<server::test::RawConnection>(port_, from);
    switch (kind_) {
      case Kind::kIdle:
        break;
      case Kind::kDrip:
        connection->send("GET /v1/health HTTP/1.1\r\nX-Slow: ");
        break;
      case Kind::kDripBody:
        connection->send("POST /v1/runs HTTP/1.1\r\nContent-Length: 100000\r\n\r\n{");
        break;
      case Kind::kBigHead:
        connection->send("GET /v1/health HTTP/1.1\r\nX-Big: " + std::string(15000, 'x'));
        break;
      case Kind::kChunkedBody:
        connection->send("POST /v1/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" +
                         std::string(0x100000 - 1, ' '));
        break;
    }
    return connection;
  }

  void run() {
    while (!stop_) {
      const auto round = Clock::now();
      for (std::size_t i = 0; i < connections_.size() && !stop_; ++i) {
        auto& connection = connections_[i];
        const bool alive = connection->connected() && !connection->closedWithin(0ms) &&
                           (kind_ == Kind::kIdle || connection->send(" "));
        if (!alive) {
          connection = open(static_cast<int>(i));
          ++replaced_;
        }
      }
      std::this_thread::sleep_until(round + 1s);
    }
  }

  int port_;
  Kind kind_;
  std::vector<std::unique_ptr<server::test::RawConnection>> connections_;
  std::atomic<bool> stop_ = false;
  std::atomic<int> replaced_ = 0;
  std::thread thread_;
};

// The process's resident memory, from /proc, in MiB.
double residentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// The server's count of open connections, from its own /metrics.
int openConnections(int port) {
  const auto metrics = server::test::httpGet(port, "/metrics").body;
  const std::string name = "\nrobo_orchard_http_connections ";
  const auto at = metrics.find(name);
  return at == std::string::npos ? -1 : std::stoi(metrics.substr(at + name.size()));
}

int refusedOf(const Latencies& latencies) {
  return static_cast<int>(std::count(latencies.ms.begin(), latencies.ms.end(), 1e9));
}

int hostile(int connections, const std::string& kind, double rate, double seconds) {
  Database database("sqlite");
  seedPlayers(database.url, 100000);
  ServerProcess server(database.url, kNoLimits);
  auto pages = [](std::mt19937&) {
    return std::string("/v1/leaderboards/orchard-total-score?limit=10");
  };
  paced(server.port(), rate, 1, pages);  // warm the caches
  Latencies reference = paced(server.port(), rate, seconds, pages);
  Hostile attackers(server.port(), connections,
                    kind == "idle" ? Hostile::Kind::kIdle : Hostile::Kind::kDrip);
  std::this_thread::sleep_for(1s);
  const int open = openConnections(server.port());
  Latencies ours = paced(server.port(), rate, seconds, pages);
  const int openAfter = openConnections(server.port());
  std::fprintf(stderr,
               "%s: %d and %d connections open at the start and the end, %d replaced; "
               "server %.0f MiB\n",
               kind.c_str(), open, openAfter, attackers.replaced(), residentMiB(server.pid()));
  char figureOurs[120], figureReference[80];
  std::snprintf(figureOurs, sizeof figureOurs, "p99 %.2f ms (p50 %.2f), %d refused",
                ours.percentile(0.99), ours.percentile(0.5), refusedOf(ours));
  std::snprintf(figureReference, sizeof figureReference, "without them p99 %.2f ms, %d refused",
                reference.percentile(0.99), refusedOf(reference));
  figure(std::to_string(connections) + " " + kind + " connections, " +
             std::to_string(static_cast<int>(rate)) + " reads/s beside them",
         figureOurs, figureReference, "p99 ≤ 20 ms, none refused",
         ours.percentile(0.99) <= 20 && refusedOf(ours) == 0);
  return 0;
}

int memory(int connections, double seconds) {
  Database database("sqlite");
  ServerProcess server(database.url, kNoLimits);
  server::test::httpGet(server.port(), "/v1/health");
  std::this_thread::sleep_for(500ms);
  const double idle = residentMiB(server.pid());
  double most = 0;
  {
    Hostile heads(server.port(), connections / 2, Hostile::Kind::kBigHead);
    Hostile bodies(server.port(), connections - connections / 2, Hostile::Kind::kChunkedBody);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      most = std::max(most, residentMiB(server.pid()));
      std::this_thread::sleep_for(100ms);
    }
    std::fprintf(stderr, "%d connections open; %d heads and %d bodies replaced\n",
                 openConnections(server.port()), heads.replaced(), bodies.replaced());
  }
  std::this_thread::sleep_for(1s);
  const double after = residentMiB(server.pid());
  char ours[80], reference[80];
  std::snprintf(ours, sizeof ours, "%.0f MiB at most (%.0f MiB after)", most, after);
  std::snprintf(reference, sizeof reference, "idle %.0f MiB", idle);
  figure("server memory under " + std::to_string(connections) +
             " hostile connections (15 KiB heads, 1 MiB chunked bodies)",
         ours, reference, "≤ 200 MB", most * 1.048576 <= 200);
  return 0;
}

// How long SIGTERM takes to end the server, and how many of the runs it accepted are missing.
struct Ending {
  double seconds = 0;
  int accepted = 0;
  int missing = 0;
};

Ending terminate(int connections, int clients) {
  Database database("sqlite");
  auto server = std::make_unique<ServerProcess>(database.url, kNoLimits);
  const int port = server->port();
  // Half drip their heads, which the server may close at once; half drip a body, whose
  // request it lets finish until the drain runs out.
  std::unique_ptr<Hostile> heads, bodies;
  if (connections > 0) {
    heads = std::make_unique<Hostile>(port, connections / 2, Hostile::Kind::kDrip);
    bodies =
        std::make_unique<Hostile>(port, connections - connections / 2, Hostile::Kind::kDripBody);
  }
  std::atomic<bool> stop = false;
  std::mutex mutex;
  std::vector<std::string> accepted;
  std::vector<std::thread> senders;
  for (int c = 0; c < clients; ++c) {
    senders.emplace_back([&, c] {
      server::test::HttpClient client(port, 5s);
      for (int n = 0; !stop; ++n) {
        const std::string replay =
            server::test::fakeReplay({.level = 3, .score = 1, .salt = c * 1000000 + n});
        const auto answer = client.post("/v1/runs", body(1 + c, replay));
        if (answer.status == 200 && nlohmann::json::parse(answer.body)["result"] == "accepted") {
          std::lock_guard lock(mutex);
          accepted.push_back(nlohmann::json::parse(answer.body)["run"]);
        }
        if (answer.status == 0) std::this_thread::sleep_for(10ms);
      }
    });
  }
  std::this_thread::sleep_for(2s);
  const auto asked = Clock::now();
  server->terminate();
  Ending ending;
  ending.seconds = std::chrono::duration<double>(Clock::now() - asked).count();
  stop = true;
  for (auto& t : senders) t.join();
  heads.reset();
  bodies.reset();
  server::LeaderboardStore store(*server::parseDatabaseUrl(database.url));
  ending.accepted = static_cast<int>(accepted.size());
  for (const std::string& hash : accepted) {
    if (!store.findRun(hash)) ++ending.missing;
  }
  return ending;
}

int sigterm(int connections, int clients) {
  const Ending idle = terminate(0, 0);
  const Ending busy = terminate(connections, clients);
  char ours[120], reference[80];
  std::snprintf(ours, sizeof ours, "ends in %.2f s; %d accepted, %d of them missing", busy.seconds,
                busy.accepted, busy.missing);
  std::snprintf(reference, sizeof reference, "idle server ends in %.2f s", idle.seconds);
  figure("SIGTERM with " + std::to_string(clients) + " submitting and " +
             std::to_string(connections) + " dripping connections (heads and bodies)",
         ours, reference, "≤ 5 s, every accepted run kept", busy.seconds <= 5 && busy.missing == 0);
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
  auto* hostileCommand =
      app.add_subcommand("hostile", "reads beside connections held as an attacker holds them");
  auto* memoryCommand = app.add_subcommand("memory", "memory under hostile connections");
  auto* sigtermCommand = app.add_subcommand("sigterm", "SIGTERM under load and hostile clients");
  int connections = 10000;
  std::string kind = "drip";
  hostileCommand->add_option("--connections", connections, "hostile connections held");
  hostileCommand->add_option("--kind", kind, "idle or drip")
      ->check(CLI::IsMember({"idle", "drip"}));
  hostileCommand->add_option("--rate", rate, "reads a second")->check(CLI::Range(1, 20000));
  memoryCommand->add_option("--connections", connections, "hostile connections held");
  sigtermCommand->add_option("--connections", connections, "hostile connections held");
  sigtermCommand->add_option("--clients", clients, "clients submitting runs");
  for (auto* command : {hostileCommand, memoryCommand}) {
    command->add_option("--seconds", seconds, "how long the load lasts")->check(CLI::Range(1, 120));
  }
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
  server::raiseFileLimit();  // the hostile loads hold a file a connection
  try {
    if (*submitCommand) return submit(db, seconds, clients, workers, replay);
    if (*hostileCommand) return hostile(connections, kind, rate, seconds);
    if (*memoryCommand) return memory(connections, seconds);
    if (*sigtermCommand) return sigterm(connections, clients);
    if (*startCommand) return start(servers, rounds);
    return read(db, players, rate, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "server_bench: %s\n", e.what());
    return 1;
  }
}
