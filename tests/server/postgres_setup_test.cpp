// PostgreSQL as an operator meets it: servers starting together on a fresh database, each
// applying the migrations at the same moment; the role and database made as
// docs/server-operations.md says, signed in with a password from a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "db/database_url.h"
#include "db/migrations.h"
#include "run_binary.h"
#include "run_load.h"
#include "scratch_postgres.h"
#include "server_process.h"
#include "temp_files.h"

namespace server::test {
namespace {

TEST(FreshPostgres, MigrationsStartedTogetherAllSucceedAndApplyEachStepOnce) {
  const auto postgres = ScratchPostgres::start();
  if (!postgres) GTEST_SKIP() << "PostgreSQL is not installed";
  // Each round a database nobody has touched, as on a server's first day.
  constexpr int kRounds = 8;
  constexpr int kAtOnce = 4;
  for (int round = 0; round < kRounds; ++round) {
    const DatabaseUrl url{Dialect::kPostgres,
                          postgres->createDatabase("fresh" + std::to_string(round))};
    std::vector<std::unique_ptr<SqlSession>> sessions;
    for (int i = 0; i < kAtOnce; ++i) sessions.push_back(openSession(url));
    std::latch go(kAtOnce);
    std::vector<std::future<std::string>> failures;
    for (auto& session : sessions) {
      failures.push_back(std::async(std::launch::async, [&go, &session]() -> std::string {
        go.arrive_and_wait();
        try {
          migrate(*session);
          return {};
        } catch (const DatabaseError& error) {
          return error.what();
        }
      }));
    }
    for (auto& failure : failures) EXPECT_EQ(failure.get(), "") << "round " << round;

    const Statement notes{
        "test.notes", "SELECT COUNT(*), COUNT(DISTINCT version) FROM schema_migrations", {}};
    const auto rows = sessions.front()->run(notes, {});
    EXPECT_EQ(rows.at(0).integer(0), static_cast<std::int64_t>(migrations().size()));
    EXPECT_EQ(rows.at(0).integer(1), static_cast<std::int64_t>(migrations().size()));
  }
}

// psql against the scratch cluster; the superuser, "leaderboard", is trusted.
ro::headless::test::RunResult psql(const ScratchPostgres& postgres,
                                   const std::vector<std::string>& arguments,
                                   const std::filesystem::path& scratch,
                                   const std::string& user = "leaderboard",
                                   const std::string& database = "postgres",
                                   const std::vector<std::string>& env = {}) {
  std::vector<std::string> args = {
      postgres.program("psql").string(), "-X", "-q", "-h", "127.0.0.1", "-p",
      std::to_string(postgres.port()),   "-U", user, "-d", database};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return ro::headless::test::runProgram(args, scratch, env, std::chrono::seconds(30));
}

void expectDone(const ro::headless::test::RunResult& result) {
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

TEST(PostgresSetUp, TheDocumentedRoleAndDatabaseServeAndTheSchemaGrantIsWhatMakesThemWork) {
  const auto postgres = ScratchPostgres::start({.passwords = true});
  if (!postgres) GTEST_SKIP() << "PostgreSQL is not installed";
  ro::test::TempDir dir;
  expectDone(
      psql(*postgres,
           {"-v", "role=robo_orchard", "-v", "database=orchard", "-f", RO_TEST_POSTGRES_SETUP},
           dir.path()));
  // What \password would send, given here without a prompt; and another role of the cluster.
  expectDone(psql(*postgres,
                  {"-c", "ALTER ROLE robo_orchard PASSWORD 'correct horse battery'", "-c",
                   "CREATE ROLE stranger LOGIN PASSWORD 'stranger'"},
                  dir.path()));
  // Run again for another database, it keeps the role and its password.
  expectDone(psql(
      *postgres, {"-v", "role=robo_orchard", "-v", "database=second", "-f", RO_TEST_POSTGRES_SETUP},
      dir.path()));
  // A database made as before PostgreSQL 15: the right to connect, nothing on its schema.
  expectDone(
      psql(*postgres,
           {"-c", "CREATE DATABASE bare", "-c", "GRANT CONNECT ON DATABASE bare TO robo_orchard"},
           dir.path()));

  // The password in a file the service alone may read (libpq ignores one that others may).
  const auto pgpass = dir / "pgpass";
  std::ofstream(pgpass) << "127.0.0.1:" << postgres->port()
                        << ":*:robo_orchard:correct horse battery\n";
  ::chmod(pgpass.c_str(), 0600);
  const std::string url =
      "postgresql://robo_orchard@127.0.0.1:" + std::to_string(postgres->port()) + "/";
  const auto failedStart = [&](const std::string& database, const std::string& passwords) {
    return ro::headless::test::runProgram(
        {RO_TEST_SERVER_BINARY, "--db", url + database, "--verifier", RO_TEST_FAKE_WORKER,
         "--listen", "127.0.0.1:0"},
        dir.path(), {"PGPASSFILE=" + passwords}, std::chrono::seconds(30));
  };
  const auto bare = failedStart("bare", pgpass.string());
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.err.find("permission denied for schema public"), std::string::npos) << bare.err;
  const auto noPassword = failedStart("orchard", (dir / "none").string());
  EXPECT_EQ(noPassword.status, 1);
  EXPECT_NE(noPassword.err.find("no password supplied"), std::string::npos) << noPassword.err;

  ::setenv("PGPASSFILE", pgpass.c_str(), 1);
  for (const char* database : {"orchard", "second"}) {
    ServerProcess server(url + database);
    EXPECT_EQ(httpGet(server.port(), "/v1/health").status, 200) << database;
    EXPECT_EQ(httpPost(server.port(), "/v1/runs", runBody(1, 0)).status, 200) << database;
  }
  ::unsetenv("PGPASSFILE");
  // Another role of the cluster may not even connect to the leaderboard's database.
  const auto stranger = psql(*postgres, {"-c", "SELECT 1"}, dir.path(), "stranger", "orchard",
                             {"PGPASSWORD=stranger"});
  EXPECT_NE(stranger.status, 0);
  EXPECT_NE(stranger.err.find("permission denied for database"), std::string::npos) << stranger.err;
}

}  // namespace
}  // namespace server::test
