/*
 * Stores each waiting run as one file named by a hash of its bytes, so adding the same replay
 * twice leaves one entry. Writes go through temporary files, and the constructor clears those that
 * an interrupted write left behind. pending lists the entry names that read and remove take.
 */
#include "ro/bridge/run_outbox.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ro/durable_file.h"

namespace ro::bridge {

namespace {
constexpr std::string_view kSuffix = ".replay";
constexpr std::string_view kTempMark = ".replay.tmp-";
}  // namespace

RunOutbox::RunOutbox(FileOps& ops, std::filesystem::path dataDir)
    : ops_(ops), folder_(std::move(dataDir) / kOutboxFolderName) {
  std::vector<std::string> names;
  if (ops_.listDir(folder_.string(), names) < 0) return;
  for (const std::string& name : names) {
    const auto mark = name.find(kTempMark);
    if (mark != std::string::npos) {
      // "0123456789abcdef.replay.tmp-7" has its mark at 16, so its first 16 + 7 characters name
      // the file it was meant to become.
      removeStaleTempFiles(ops_, folder_ / name.substr(0, mark + kSuffix.size()));
    }
  }
}

std::string RunOutbox::entryName(std::string_view replay) {
  // FNV-1a: only to give one replay one stable name; the server identifies runs by SHA-256.
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : replay) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(name) + std::string(kSuffix);
}

bool RunOutbox::add(std::string_view replay, std::string* problem) {
  const DurableWriteResult written = writeFileDurably(ops_, folder_ / entryName(replay), replay);
  if (!written.replaced && problem) *problem = written.problem;
  return written.replaced;
}

std::vector<std::string> RunOutbox::pending() const {
  std::vector<std::string> names;
  if (ops_.listDir(folder_.string(), names) < 0) return {};
  // An entry name has 23 characters, 16 before the suffix; a temporary file fails the suffix test.
  std::erase_if(names, [](const std::string& name) {
    return !name.ends_with(kSuffix) || name.size() != 16 + kSuffix.size();
  });
  // The order is by hash, not by age.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> RunOutbox::read(const std::string& entry) const {
  FileReadResult read = readWholeFile(ops_, folder_ / entry);
  if (!read.ok() || read.bytes.empty()) return std::nullopt;
  return std::move(read.bytes);
}

void RunOutbox::remove(const std::string& entry) {
  ops_.unlink((folder_ / entry).string());
  // Makes the removal last through a crash; otherwise the run could come back and be sent again.
  ops_.fsyncDir(folder_.string());
}

}  // namespace ro::bridge
