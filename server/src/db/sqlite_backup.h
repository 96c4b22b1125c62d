// A copy of a live SQLite leaderboard, taken while its servers go on accepting runs: SQLite's
// online backup, in steps, from one snapshot of the database. The copy is whole or absent: it
// is written beside its name and renamed into place once complete.
#pragma once

#include <cstdint>
#include <filesystem>

namespace server {

// Copies `database` to `copy` (replacing an older copy there) and returns the pages copied.
// Throws DatabaseError when the database is missing or not a leaderboard, when `copy` is the
// database itself, or when either cannot be read or written.
std::int64_t backupSqlite(const std::filesystem::path& database, const std::filesystem::path& copy);

}  // namespace server
