// A connection to PostgreSQL through libpq. Every statement with values is prepared once on
// the connection and run with its parameters apart from its text.
#pragma once

#include <set>
#include <string>

#include "db/sql_session.h"

struct pg_conn;
struct pg_result;

namespace server {

class PostgresSession final : public SqlSession {
 public:
  // `conninfo` is a postgresql:// URL or libpq's key=value form; throws a transient
  // DatabaseError when the server cannot be reached.
  explicit PostgresSession(const std::string& conninfo);
  ~PostgresSession() override;

  Dialect dialect() const override { return Dialect::kPostgres; }
  void execute(std::string_view sql) override;
  std::vector<SqlRow> run(const Statement& statement,
                          std::span<const SqlValue> parameters) override;
  bool usable() const override { return usable_; }

 private:
  // `result` is the failed statement's, whose SQLSTATE tells a transient failure.
  [[noreturn]] void fail(std::string_view doing, const pg_result* result);

  pg_conn* conn_ = nullptr;
  std::set<std::string, std::less<>> prepared_;
  bool usable_ = true;
};

}  // namespace server
