#include "ro/bridge/player_identity.h"

#include <sys/random.h>
#include <sys/stat.h>

#include "ro/kept_files.h"
#include "ro/saved_file.h"
#include "ro/stderr_line.h"

namespace ro::bridge {

namespace {

std::optional<PlayerIdentity> randomIdentity() {
  IdentityBytes bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return identityFrom(bytes);
}

std::string shownId(const PlayerIdentity& identity) {
  return "robot-" + identity.id.substr(0, 6) + " (id " + identity.id + ")";
}

}  // namespace

PlayerFile::PlayerFile(const std::filesystem::path& dataDir, PlayerFileOptions options)
    : file_(dataDir / kPlayerFileName),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)) {
  FileOps& ops = options.ops != nullptr ? *options.ops : posixFileOps();
  const OpenedSavedFile opened = openSavedFile(
      ops, file_, kPlayerFile.maxBytes, [&](std::string_view text) -> std::optional<std::string> {
        identity_ = parsePlayerRecord(text);
        if (identity_) return std::nullopt;
        return "does not hold a player's id and secret";
      });
  const bool kept = identity_ && opened.problem.empty();  // the one on the disk
  if (!kept) identity_.reset();

  if (opened.leaveAlone) {
    sink_("player file " + file_.string() + " " + opened.problem + "; " + opened.fate +
          "; the shared leaderboard is off this session (runs wait in the outbox)");
    return;
  }
  if (!kept) identity_ = randomIdentity();
  if (!identity_) {
    sink_("the shared leaderboard is off: no random bytes for a player id");
    return;
  }
  if (!opened.problem.empty()) {
    // The old id may hold runs on the board: the player must learn how to be that player again.
    sink_("player file " + file_.string() + " " + opened.problem + "; " + opened.fate +
          (opened.keptAside ? " (with the old id's secret: to play as that id again, close the "
                              "game and move it back to " +
                                  file_.string() + ")"
                            : "") +
          "; this computer now plays as a new player, " + shownId(*identity_));
  }
  auto report = [sink = sink_, file = file_.string()](const DurableWriteResult& result) {
    if (!result.replaced) {
      sink("the player's id could not be saved in " + file + ": " + result.problem +
           "; no run goes to the shared leaderboard until it is, and the save is tried again");
    }
  };
  // A saver for the one on the disk too: should its folder be removed under the game, the
  // record is saved again, so the next start is still this player.
  saver_ = std::make_unique<FileSaver>(
      file_, playerRecordText(*identity_), kept, std::move(report),
      FileSaverOptions{.synchronous = options.synchronous,
                       .ops = &ops,
                       .retry = options.retry,
                       // The secret is for this user alone, whatever the data folder allows
                       // others (the store's files are readable to all).
                       .mode = S_IRUSR | S_IWUSR,
                       .saved = std::move(options.saved)});
}

PlayerFile::~PlayerFile() { finishSaving(); }

bool PlayerFile::onDisk() const { return saver_ && saver_->saved(); }

void PlayerFile::saveAgain() {
  if (saver_) saver_->saveAgain();
}

void PlayerFile::finishSaving() {
  if (!saver_) return;
  if (const std::optional<UnsavedContent> unsaved = saver_->finish()) {
    sink_("the player's id could not be saved in " + file_.string() + " before the end (" +
          unsaved->problem + "); no run was sent under it, and the next start makes another");
  }
}

}  // namespace ro::bridge
