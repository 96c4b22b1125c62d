// The server as its operator meets it: health that says what is wrong, a backup taken under
// load and restored. Whole server processes on 127.0.0.1, every load bounded in count and time.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "auth/sha256.h"
#include "db/migrations.h"
#include "db/sqlite_session.h"
#include "fake_run.h"
#include "run_binary.h"
#include "run_load.h"
#include "server_process.h"
#include "temp_files.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

nlohmann::json healthOf(const ServerProcess& server, int expectedStatus) {
  const HttpAnswer answer = httpGet(server.port(), "/v1/health");
  EXPECT_EQ(answer.status, expectedStatus) << answer.body;
  return answer.status == 0 ? nlohmann::json() : nlohmann::json::parse(answer.body);
}

// Asks for health until it answers `status` (a few seconds at most); the last answer.
HttpAnswer healthOnceIt(const ServerProcess& server, int status) {
  HttpAnswer answer;
  for (int i = 0; i < 50; ++i) {
    answer = httpGet(server.port(), "/v1/health");
    if (answer.status == status) break;
    std::this_thread::sleep_for(100ms);
  }
  return answer;
}

// A tmpfs of `bytes` at `at`, seen only by this test process and the servers it starts (a
// mount namespace of their own), unmounted when it goes. Nothing where the test may not mount.
class SmallDisk {
 public:
  static std::unique_ptr<SmallDisk> mount(const std::filesystem::path& at, std::size_t bytes) {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return nullptr;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return nullptr;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("ro-small-disk", at.c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
    return std::unique_ptr<SmallDisk>(new SmallDisk(at));
  }
  ~SmallDisk() { ::umount2(at_.c_str(), MNT_DETACH); }

  std::uint64_t freeBytes() const {
    struct statvfs fs {};
    ::statvfs(at_.c_str(), &fs);
    return std::uint64_t{fs.f_bavail} * fs.f_frsize;
  }

 private:
  explicit SmallDisk(std::filesystem::path at) : at_(std::move(at)) {}
  std::filesystem::path at_;
};

// Runs got 503 "the database cannot be reached" on a full disk while health said ok.
TEST(Health, AFullDiskIsToldByHealthAndByTheRunsItRefusesUntilSpaceIsFreed) {
  ro::test::TempDir dir;
  const auto disk = SmallDisk::mount(dir.path(), 4 << 20);
  if (!disk) GTEST_SKIP() << "cannot mount a tmpfs here (needs root and mount namespaces)";
  ServerProcess server("sqlite:" + (dir / "board.db").string(), kNoLimits);
  ASSERT_EQ(httpPost(server.port(), "/v1/runs", runBody(1, 0)).status, 200);

  // All but a few pages taken by another file, as a log or a core dump would.
  {
    std::ofstream filler(dir / "filler", std::ios::binary);
    filler << std::string(disk->freeBytes() - (64 << 10), 'x');
  }
  HttpAnswer refused;
  for (int salt = 1; salt < 200 && refused.status == 0; ++salt) {
    const HttpAnswer answer = httpPost(server.port(), "/v1/runs", runBody(1, salt));
    if (answer.status != 200) refused = answer;
  }
  ASSERT_EQ(refused.status, 503) << refused.body;
  EXPECT_EQ(nlohmann::json::parse(refused.body)["reason"], "the database's disk is full");
  const auto full = healthOf(server, 503);
  EXPECT_EQ(full["disk"], "full");
  EXPECT_EQ(full["database"], "ok");  // it still reads
  EXPECT_EQ(full["reason"], "the database's disk is full");

  std::filesystem::remove(dir / "filler");
  const HttpAnswer after = httpPost(server.port(), "/v1/runs", runBody(1, 1000));
  EXPECT_EQ(after.status, 200) << after.body;
  EXPECT_EQ(healthOf(server, 200)["disk"], "ok");
}

std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;) children.push_back(child);
  }
  return children;
}

TEST(Health, SaysSoWhenNoVerifierIsLeftAndNoneCanBeStarted) {
  ro::test::TempDir dir;
  const auto program = dir / "worker";
  std::filesystem::copy_file(RO_TEST_FAKE_WORKER, program);
  ServerProcess server("sqlite:" + (dir / "board.db").string(), {"--verifier", program.string()},
                       /*realVerifier=*/true);
  EXPECT_EQ(healthOf(server, 200)["verifiers"], "ok");

  // The workers die while idle, and their program is gone (a bad upgrade, a full disk).
  std::filesystem::rename(program, dir / "away");
  const auto workers = childrenOf(server.pid());
  ASSERT_EQ(workers.size(), 2u);
  for (const pid_t worker : workers) ::kill(worker, SIGKILL);
  const HttpAnswer down = healthOnceIt(server, 503);
  ASSERT_EQ(down.status, 503) << down.body;
  const auto body = nlohmann::json::parse(down.body);
  EXPECT_EQ(body["verifiers"], "none running");
  EXPECT_EQ(body["database"], "ok");
  EXPECT_EQ(body["reason"], "no verifier is running");
  const HttpAnswer run = httpPost(server.port(), "/v1/runs", runBody(1, 0));
  EXPECT_EQ(run.status, 503);
  EXPECT_EQ(nlohmann::json::parse(run.body)["reason"],
            "the run cannot be verified now: no verifier is running") << run.body;

  std::filesystem::rename(dir / "away", program);
  EXPECT_EQ(healthOf(server, 200)["verifiers"], "ok");
  EXPECT_EQ(httpPost(server.port(), "/v1/runs", runBody(1, 0)).status, 200);
}

std::vector<std::string> runHashes(const std::filesystem::path& file) {
  SqliteSession session(file);
  std::vector<std::string> hashes;
  for (const SqlRow& row :
       session.run({"test.hashes", "SELECT hash FROM runs ORDER BY hash", {}}, {})) {
    hashes.push_back(row.text(0));
  }
  return hashes;
}

// `sqlite3 .backup` under load ended only once the load stopped: every write between two of its
// steps started it over.
TEST(Backup, ACopyTakenUnderLoadIsWholeAndTheRestoredServerHasEveryRunOfIt) {
  ro::test::TempDir dir;
  const auto db = dir / "board.db";
  const auto copy = dir / "copy.db";
  // Large enough to take several steps of the copy (about 40 MiB of players off the board).
  {
    SqliteSession session(db);
    migrate(session);
    session.execute(
        "INSERT INTO players (id, secret_hash, name, total, created_ms) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "SELECT printf('f%031x', i), hex(randomblob(32)), 'filler', 0, 0 FROM n");
  }
  auto server = std::make_unique<ServerProcess>("sqlite:" + db.string(), kNoLimits);
  std::vector<std::string> before;
  for (int salt = 0; salt < 20; ++salt) {
    const std::string body = runBody(99, salt);
    ASSERT_EQ(httpPost(server->port(), "/v1/runs", body).status, 200);
    before.push_back(sha256Hex(nlohmann::json::parse(body)["replay"].get<std::string>()));
  }

  std::atomic<bool> stop = false;
  auto list = submitters(4, {server->port()}, stop);
  ro::headless::test::RunResult backup;
  // It must end while the load goes on: the submitters stop by themselves only after 60 s.
  underLoad(list, stop, [&] {
    backup = ro::headless::test::runProgram(
        {RO_TEST_SERVER_BINARY, "--db", "sqlite:" + db.string(), "backup", copy.string()},
        dir.path(), {}, 20s);
  });
  ASSERT_EQ(backup.status, 0) << backup.err;
  EXPECT_GT(acceptedCount(list), 100u);  // the load went on around it
  EXPECT_FALSE(std::filesystem::exists(copy.string() + ".partial"));
  EXPECT_EQ((std::filesystem::status(copy).permissions() & std::filesystem::perms::all),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The restore of docs/server-operations.md, after the worst stop: the server killed, its log
  // left beside the file.
  server->kill();
  std::filesystem::copy_file(copy, db, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(db.string() + "-wal");
  std::filesystem::remove(db.string() + "-shm");
  server = std::make_unique<ServerProcess>("sqlite:" + db.string(), kNoLimits);
  const auto player =
      nlohmann::json::parse(httpGet(server->port(), "/v1/players/" + playerId(99)).body);
  EXPECT_EQ(player["bests"].size(), 10u);
  EXPECT_EQ(server->terminate(), 0);

  const auto copied = runHashes(copy);
  for (const std::string& hash : before) {
    EXPECT_TRUE(std::binary_search(copied.begin(), copied.end(), hash)) << hash;
  }
  EXPECT_EQ(runHashes(db), copied);
  SqliteSession check(copy);
  EXPECT_EQ(check.run({"test.check", "PRAGMA integrity_check", {}}, {}).at(0).text(0), "ok");
}

TEST(Backup, RefusesWhatWouldNotBeABackup) {
  ro::test::TempDir dir;
  const auto db = dir / "board.db";
  {
    SqliteSession session(db);
    migrate(session);
  }
  SqliteSession other(dir / "other.db");
  other.execute("CREATE TABLE t (x INTEGER)");
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {"a missing database, which must not be made empty",
       {"--db", "sqlite:" + (dir / "missing.db").string(), "backup", (dir / "c1").string()},
       1,
       "cannot open"},
      {"a file that is not a leaderboard",
       {"--db", "sqlite:" + (dir / "other.db").string(), "backup", (dir / "c2").string()},
       1,
       "no such table: schema_migrations"},
      {"the database over itself",
       {"--db", "sqlite:" + db.string(), "backup", db.string()},
       1,
       "is the database itself"},
      {"PostgreSQL",
       {"--db", "postgresql://u@127.0.0.1:1/db", "backup", (dir / "c3").string()},
       2,
       "pg_dump"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {RO_TEST_SERVER_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = ro::headless::test::runProgram(args, dir.path(), {}, 30s);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.what << ": " << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.db"));
  for (const char* copy : {"c1", "c2", "c3", "c1.partial", "c2.partial"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / copy)) << copy;
  }
  SqliteSession session(db);
  EXPECT_EQ(session.run({"test.version", "SELECT MAX(version) FROM schema_migrations", {}}, {})
                .at(0)
                .integer(0),
            migrations().back().version);
}

}  // namespace
}  // namespace server::test
