// A connection to a SQLite file in WAL mode: many readers beside one writer, every commit
// synced before it returns.
#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "db/sql_session.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteSession final : public SqlSession {
 public:
  // Creates the file when it is missing; throws DatabaseError when it cannot be opened.
  explicit SqliteSession(const std::filesystem::path& file);
  ~SqliteSession() override;

  Dialect dialect() const override { return Dialect::kSqlite; }
  void execute(std::string_view sql) override;
  std::vector<SqlRow> run(const Statement& statement,
                          std::span<const SqlValue> parameters) override;
  bool usable() const override { return usable_; }

 private:
  [[noreturn]] void fail(std::string_view doing, int code);
  sqlite3_stmt* prepared(const Statement& statement);

  sqlite3* db_ = nullptr;
  std::map<std::string_view, sqlite3_stmt*> statements_;
  bool usable_ = true;
};

}  // namespace server
