/*
 * Runs named statements on one SQLite connection and reports failures as DatabaseError. run() gets
 * its compiled statement from prepared(), which keeps it in statements_ until the destructor, then
 * binds the parameters, steps to the end and returns the rows as text. Errors after opening go
 * through fail(), which also decides whether the session stays usable. SQLite's own locking is off
 * for this connection (NOMUTEX), so no two threads may use a session at the same time.
 */
#include "db/sqlite_session.h"

#include <sqlite3.h>

namespace server {

namespace {
// A writer waits this long for another to finish before the request is answered "busy".
constexpr int kBusyTimeoutMs = 5000;

bool isTransient(int code) {
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
  // 0xff = 5, SQLITE_BUSY.
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
         primary == SQLITE_FULL;
}
}  // namespace

SqliteSession::SqliteSession(const std::filesystem::path& file) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (const int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); code != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. The handle is null when
    // SQLite could not even allocate it.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open " + file.string() + ": " + message, false);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // WAL lets readers go on while a run is written; FULL syncs the log at every commit, so a run
  // answered "accepted" survives a crash of the machine, not only of the process.
  execute("PRAGMA journal_mode = WAL");
  execute("PRAGMA synchronous = FULL");
  // This setting belongs to the connection, not to the file, so every session has to make it.
  execute("PRAGMA foreign_keys = ON");
}

SqliteSession::~SqliteSession() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [name, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteSession::fail(std::string_view doing, int code) {
  const bool transient = isTransient(code);
  // Nothing sets usable_ back to true: one transient failure marks the session for good.
  if (transient) usable_ = false;
  throw DatabaseError(std::string(doing) + ": " + sqlite3_errmsg(db_), transient,
                      (code & 0xff) == SQLITE_FULL);
}

void SqliteSession::execute(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  sqlite3_free(message);
  if (code != SQLITE_OK) fail(text, code);
}

// The map's key is a view of the statement's name, so that text must outlive the session. Two
// statements under one name would both run the SQL of whichever came first.
sqlite3_stmt* SqliteSession::prepared(const Statement& statement) {
  if (const auto it = statements_.find(statement.name); it != statements_.end()) {
    return it->second;
  }
  const std::string_view sql = statement.textFor(Dialect::kSqlite);
  sqlite3_stmt* prepared = nullptr;
  const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
  if (code != SQLITE_OK) fail(statement.name, code);
  statements_.emplace(statement.name, prepared);
  return prepared;
}

std::vector<SqlRow> SqliteSession::run(const Statement& statement,
                                       std::span<const SqlValue> parameters) {
  sqlite3_stmt* st = prepared(statement);
  // A cached statement keeps its last position and values. Without the reset binding fails, and
  // without the clearing a parameter not bound this time would keep its old value instead of NULL.
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // "$1" is a named parameter to SQLite: bind it by its name, wherever it first appears.
    const std::string name = "$" + std::to_string(i + 1);
    const int index = sqlite3_bind_parameter_index(st, name.c_str());
    // The SQL need not use every parameter: with two given and only "$2" in the text, "$1" is
    // passed over.
    if (index == 0) continue;
    const SqlValue& value = parameters[i];
    int code = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      code = sqlite3_bind_int64(st, index, *integer);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      code = sqlite3_bind_text(st, index, text->data(), static_cast<int>(text->size()),
                               SQLITE_TRANSIENT);
    } else {
      code = sqlite3_bind_null(st, index);
    }
    if (code != SQLITE_OK) fail(statement.name, code);
  }
  std::vector<SqlRow> rows;
  for (;;) {
    const int code = sqlite3_step(st);
    if (code == SQLITE_DONE) break;
    if (code != SQLITE_ROW) {
      sqlite3_reset(st);
      fail(statement.name, code);
    }
    SqlRow row;
    const int columns = sqlite3_column_count(st);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_NULL) {
        row.columns.emplace_back();
      } else {
        // The text is asked for before its length, since the call may convert the value: the
        // integer 42 becomes "42", and only then are its bytes 2.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        row.columns.emplace_back(
            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_reset(st);
  return rows;
}

}  // namespace server
