// One connection to the database, SQLite or PostgreSQL, behind the little the leaderboard
// needs: plain statements for the schema and transactions, and prepared statements with
// parameters for everything that carries a value. Statements are written once, in the SQL both
// databases speak, with $1, $2 … for their parameters; the few that differ give each text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

enum class Dialect { kSqlite, kPostgres };

// A failure of the database. `transient` ones (the server went away, the file is locked for
// too long, its disk is full) may pass on a retry; the connection that raised one is not used
// again. `diskFull`: the database could not write for want of space.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& what, bool transient, bool diskFull = false)
      : std::runtime_error(what), transient_(transient), diskFull_(diskFull) {}
  bool transient() const { return transient_; }
  bool diskFull() const { return diskFull_; }

 private:
  bool transient_;
  bool diskFull_;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

struct SqlRow {
  std::vector<std::optional<std::string>> columns;  // as text; nothing for NULL
  std::int64_t integer(std::size_t column) const;
  const std::string& text(std::size_t column) const;
  bool isNull(std::size_t column) const { return !columns.at(column).has_value(); }
};

struct Statement {
  std::string_view name;      // prepared once per connection under this name
  std::string_view sql;       // $1, $2 … for the parameters
  std::string_view postgres;  // the PostgreSQL text when it differs; empty when not
  std::string_view textFor(Dialect dialect) const {
    return dialect == Dialect::kPostgres && !postgres.empty() ? postgres : sql;
  }
};

class SqlSession {
 public:
  virtual ~SqlSession() = default;
  virtual Dialect dialect() const = 0;
  // Statements without parameters: the schema, BEGIN, COMMIT.
  virtual void execute(std::string_view sql) = 0;
  virtual std::vector<SqlRow> run(const Statement& statement,
                                  std::span<const SqlValue> parameters) = 0;
  // False once a transient error has shown the connection cannot be trusted.
  virtual bool usable() const = 0;

  // A write transaction: SQLite takes its write lock at once rather than at the first write,
  // so two writers never deadlock on the upgrade.
  void begin() { execute(dialect() == Dialect::kSqlite ? "BEGIN IMMEDIATE" : "BEGIN"); }
  void commit() { execute("COMMIT"); }
  void rollback() { execute("ROLLBACK"); }
};

// Rolls back unless committed; a rollback that fails (the connection is gone) is left to the
// connection's end.
class Transaction {
 public:
  explicit Transaction(SqlSession& session) : session_(session) { session_.begin(); }
  ~Transaction() {
    if (open_ && session_.usable()) {
      try {
        session_.rollback();
      } catch (const DatabaseError&) {
      }
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    session_.commit();
    open_ = false;
  }

 private:
  SqlSession& session_;
  bool open_ = true;
};

}  // namespace server
