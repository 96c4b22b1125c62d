// Where the leaderboard is kept: "sqlite:FILE" (one file, nothing else to run) or a PostgreSQL
// URL, "postgresql://USER@HOST:PORT/DB?…" (libpq's own form; a password is better given in
// PGPASSWORD or ~/.pgpass than in the URL, which shows in the process list).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/sql_session.h"

namespace server {

struct DatabaseUrl {
  Dialect dialect = Dialect::kSqlite;
  std::string target;  // the file, or the whole PostgreSQL URL
  // For messages: the URL without a password in it.
  std::string shown() const;
};

std::optional<DatabaseUrl> parseDatabaseUrl(std::string_view text);

// A new connection to the database; throws DatabaseError when it cannot be opened.
std::unique_ptr<SqlSession> openSession(const DatabaseUrl& url);

}  // namespace server
