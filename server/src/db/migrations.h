// The schema, as the numbered steps that build it. A server applies at start every step the
// database has not had yet, each in its own transaction and noted in schema_migrations, so an
// older database is brought up to date and several servers starting at once apply each step
// once. Steps are only ever added, never edited.
#pragma once

#include <span>
#include <string_view>

#include "db/sql_session.h"

namespace server {

struct Migration {
  int version;
  std::string_view description;
  std::string_view sql;       // statements separated by ';'
  std::string_view postgres;  // when PostgreSQL needs other text; empty when not
};

std::span<const Migration> migrations();

// The version the database has after applying what was missing. Throws DatabaseError, and
// refuses a database whose version is newer than this server knows.
int migrate(SqlSession& session);

}  // namespace server
