// PostgreSQL as an operator meets it: servers starting together on a fresh database, each
// applying the migrations at the same moment.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <memory>
#include <string>
#include <vector>

#include "db/database_url.h"
#include "db/migrations.h"
#include "scratch_postgres.h"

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

}  // namespace
}  // namespace server::test
