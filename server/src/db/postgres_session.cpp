/*
 * Runs SQL over one libpq connection, opened by the constructor and closed by the destructor.
 * Plain text goes straight to the server, while a statement with parameters is prepared on first
 * use and afterwards run by its name. Both paths hand a failed result to one function, which sorts
 * the error into transient or lasting and throws it. A transient error marks the session unusable
 * for good.
 */
#include "db/postgres_session.h"

#include <libpq-fe.h>

#include <memory>

namespace server {

namespace {
struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A null result, which libpq returns when it runs out of memory, reads as PGRES_FATAL_ERROR and so
// counts as a failure.
bool isOk(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}
}  // namespace

PostgresSession::PostgresSession(const std::string& conninfo) {
  conn_ = PQconnectdb(conninfo.c_str());
  // PQconnectdb hands back an object even on failure. It is freed here because a throwing
  // constructor never reaches the destructor, and the message is copied first because PQfinish
  // frees it.
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    conn_ = nullptr;
    throw DatabaseError("cannot reach PostgreSQL: " + message, true);
  }
  // The leaderboard's notices (an index that exists already …) are nobody's business.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
}

PostgresSession::~PostgresSession() { PQfinish(conn_); }

void PostgresSession::fail(std::string_view doing, const PGresult* result) {
  const std::string message = PQerrorMessage(conn_);
  const char* sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const std::string state = sqlState ? sqlState : "";
  // Class 08 is a broken connection, 57P0x the server shutting down, 40001/40P01 a
  // serialisation failure or deadlock, 53100 a full disk: all may pass on a retry.
  const bool diskFull = state == "53100";
  // 57P01 is transient, but 57014, a cancelled query, is not; a unique violation, 23505, leaves
  // the session usable.
  const bool transient = PQstatus(conn_) != CONNECTION_OK || state.starts_with("08") ||
                         state.starts_with("57P") || state == "40001" || state == "40P01" ||
                         diskFull;
  if (transient) usable_ = false;
  throw DatabaseError(std::string(doing) + ": " + message, transient, diskFull);
}

void PostgresSession::execute(std::string_view sql) {
  const std::string text(sql);
  Result result(PQexec(conn_, text.c_str()));
  if (!isOk(result.get())) {
    fail(text, result.get());
  }
}

std::vector<SqlRow> PostgresSession::run(const Statement& statement,
                                         std::span<const SqlValue> parameters) {
  const std::string name(statement.name);
  // Only the name is looked up, so two statements sharing a name would both run the first one's
  // text.
  if (!prepared_.contains(name)) {
    const std::string sql(statement.textFor(Dialect::kPostgres));
    Result result(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
    if (!isOk(result.get())) {
      fail(name, result.get());
    }
    prepared_.insert(name);
  }
  // Sized up front: growing the vector later would move short strings and leave the pointers in
  // values dangling.
  std::vector<std::string> texts(parameters.size());
  std::vector<const char*> values(parameters.size(), nullptr);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (const auto* integer = std::get_if<std::int64_t>(&parameters[i])) {
      texts[i] = std::to_string(*integer);
      values[i] = texts[i].c_str();
    } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
      values[i] = text->c_str();
    }
  }
  Result result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                               nullptr, nullptr, 0));
  if (!isOk(result.get())) {
    fail(name, result.get());
  }
  std::vector<SqlRow> rows(static_cast<std::size_t>(PQntuples(result.get())));
  const int columns = PQnfields(result.get());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r);
    for (int c = 0; c < columns; ++c) {
      // PQgetvalue gives an empty string for NULL too, so only this test keeps the two apart.
      if (PQgetisnull(result.get(), row, c)) {
        rows[r].columns.emplace_back();
      } else {
        rows[r].columns.emplace_back(
            std::string(PQgetvalue(result.get(), row, c),
                        static_cast<std::size_t>(PQgetlength(result.get(), row, c))));
      }
    }
  }
  return rows;
}

}  // namespace server
