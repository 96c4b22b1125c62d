// A fresh leaderboard database for each test, on SQLite (a file in a temporary folder) and on
// PostgreSQL (a database of its own in one scratch cluster shared by the suite).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "db/leaderboard_store.h"
#include "fake_run.h"
#include "scratch_postgres.h"
#include "temp_files.h"

namespace server::test {

class StoreTest : public ::testing::TestWithParam<Dialect> {
 protected:
  static void TearDownTestSuite() { postgres().reset(); }

  static std::unique_ptr<ScratchPostgres>& postgres() {
    static std::unique_ptr<ScratchPostgres> cluster;
    return cluster;
  }

  void SetUp() override {
    if (GetParam() == Dialect::kSqlite) {
      url_ = {Dialect::kSqlite, (dir_ / "board.db").string()};
      return;
    }
    if (!postgres()) postgres() = ScratchPostgres::start();
    if (!postgres()) GTEST_SKIP() << "PostgreSQL is not installed";
    static int databases = 0;
    url_ = {Dialect::kPostgres, postgres()->createDatabase("board" + std::to_string(++databases))};
  }

  std::unique_ptr<LeaderboardStore> openStore(StoreOptions options = {}) {
    return std::make_unique<LeaderboardStore>(url_, options);
  }

  ro::test::TempDir dir_;
  DatabaseUrl url_;
};

inline std::string dialectName(const ::testing::TestParamInfo<Dialect>& info) {
  return info.param == Dialect::kSqlite ? "Sqlite" : "Postgres";
}

}  // namespace server::test
