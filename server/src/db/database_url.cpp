#include "db/database_url.h"

#include "db/postgres_session.h"
#include "db/sqlite_session.h"

namespace server {

std::optional<DatabaseUrl> parseDatabaseUrl(std::string_view text) {
  if (text.starts_with("sqlite:")) {
    const std::string_view file = text.substr(7);
    if (file.empty()) return std::nullopt;
    return DatabaseUrl{Dialect::kSqlite, std::string(file)};
  }
  if (text.starts_with("postgresql://") || text.starts_with("postgres://")) {
    return DatabaseUrl{Dialect::kPostgres, std::string(text)};
  }
  return std::nullopt;
}

std::unique_ptr<SqlSession> openSession(const DatabaseUrl& url) {
  if (url.dialect == Dialect::kSqlite) return std::make_unique<SqliteSession>(url.target);
  return std::make_unique<PostgresSession>(url.target);
}

std::string DatabaseUrl::shown() const {
  if (dialect == Dialect::kSqlite) return "sqlite:" + target;
  // postgresql://user:password@host → postgresql://user:***@host
  const auto scheme = target.find("://") + 3;
  const auto at = target.find('@', scheme);
  if (at == std::string::npos) return target;
  const auto colon = target.find(':', scheme);
  if (colon == std::string::npos || colon > at) return target;
  return target.substr(0, colon + 1) + "***" + target.substr(at);
}

}  // namespace server
