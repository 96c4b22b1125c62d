#include "db/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "db/sql_session.h"

namespace server {

namespace {

// 4 MiB a step at SQLite's default page size.
constexpr int kPagesPerStep = 1024;
constexpr int kBusyTimeoutMs = 5000;

class Connection {
 public:
  // Never creates the file: a mistyped database must not back up as an empty one.
  explicit Connection(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      fail("cannot open " + file.string());
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  ~Connection() { sqlite3_close(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return db_; }
  void execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  [[noreturn]] void fail(const std::string& doing) const {
    throw DatabaseError(doing + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"), false);
  }

 private:
  sqlite3* db_ = nullptr;
};

// The copy's file while it is written; removed unless it was renamed into place.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::remove(path_);
    // The board holds every player's secret hash: the copy is its owner's alone.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      throw DatabaseError(
          "cannot create " + path_.string() + ": " + std::generic_category().message(errno), false);
    }
    ::close(fd);
  }
  ~PartialFile() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(path_, ignored);
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Renamed over `name` and made durable, folder entry included.
  void keepAs(const std::filesystem::path& name) {
    std::filesystem::rename(path_, name);
    kept_ = true;
    const auto folder = name.has_parent_path() ? name.parent_path() : ".";
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace

std::int64_t backupSqlite(const std::filesystem::path& database,
                          const std::filesystem::path& copy) {
  std::error_code error;
  if (std::filesystem::equivalent(database, copy, error)) {
    throw DatabaseError(copy.string() + " is the database itself", false);
  }
  // A log beside the copy's name would be played into the new copy when it is opened.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (std::filesystem::exists(copy.string() + suffix)) {
      throw DatabaseError(copy.string() + suffix + " exists: " + copy.string() +
                              " is open, or was not closed cleanly; pick another name",
                          false);
    }
  }

  Connection source(database);
  // One read transaction for the whole copy. In WAL mode it holds a snapshot that the servers'
  // writes, which go on meanwhile, never change; without it every write between two steps would
  // start the copy over, and under steady load it would never end.
  source.execute("BEGIN");
  source.execute("SELECT COUNT(*) FROM schema_migrations");  // also: is it a leaderboard?

  PartialFile partial(copy.string() + ".partial");
  std::int64_t pages = 0;
  {
    Connection target(partial.path());
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
    if (!backup) target.fail("cannot start the backup");
    int step = SQLITE_OK;
    while (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED) {
      step = sqlite3_backup_step(backup, kPagesPerStep);
      if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    pages = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
      throw DatabaseError(std::string("backup: ") + sqlite3_errstr(step), false);
    }
  }
  partial.keepAs(copy);
  return pages;
}

}  // namespace server
