/*
 * Runs a score board, kept as a tab-separated text file, through first use, reopening, damaged or
 * unusual files and failing file calls. A test typically prepares a scratch folder, opens a board
 * on it, submits scores, then compares the return value, the scores in memory, the bytes on disk
 * and the messages told. The fixture supplies the clock, the folder and the message sink, and the
 * boards take them through one options struct. Faults are set on an instrumented set of file calls
 * that is declared before the board using it, because a board may still try to save while it is
 * destroyed.
 */
#include "ro/bridge/leaderboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "bridge_test_support.h"
#include "dead_process.h"
#include "ro/instrumented_file_ops.h"

namespace ro::bridge {
namespace {

using testing::Messages;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Stored dates stop at the minute, so the 30 seconds do not show in a file, and adding 60 moves
// the stored date by exactly one minute.
constexpr std::time_t kMarch5 = 1709647650;  // 2024-03-05 14:07:30 UTC

class LeaderboardTest : public ::testing::Test {
 protected:
  // Saves are synchronous here, so a test can read the file as soon as submit() returns. The clock
  // lambda captures the fixture and reads its time at each call, so changing that member between
  // submissions changes the dates of a board already open. Both the fixture and the given file
  // calls must outlive the board.
  LeaderboardOptions options(FileOps* ops = nullptr) {
    return {
        .synchronous = true, .ops = ops, .sink = messages.sink(), .now = [this] { return now; }};
  }
  // Keeps the order best() returns, so comparing against a list checks the ranking as well as the
  // values.
  std::vector<int> scores(const Leaderboard& board, std::string_view id) {
    std::vector<int> out;
    for (const auto& entry : board.best(id)) out.push_back(entry.score);
    return out;
  }
  std::filesystem::path file() const { return dir / kLeaderboardFileName; }

  // Declared first, so UTC is in force before the other members are built and is restored only
  // after they are gone.
  testing::UtcTimeZone utc;
  TempDir dir;
  Messages messages;
  std::time_t now = kMarch5;
};

TEST_F(LeaderboardTest, AFreshFolderHasNoScoresAndNoFileUntilTheFirstOne) {
  Leaderboard board(dir.path(), options());
  EXPECT_TRUE(board.best("orchard").empty());
  // Opening alone must leave the folder empty; the file appears with the first accepted score.
  EXPECT_TRUE(dir.names().empty());

  EXPECT_TRUE(board.submit("orchard", 12));
  EXPECT_EQ(readFile(file()), "orchard\t12\t2024-03-05 14:07\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"leaderboard.txt"});
  EXPECT_TRUE(messages.lines.empty());
}

// The scores are dated one minute apart: 5 at 14:07, 40 at 14:08, 9 at 14:09 and 7 at 14:10. The
// file is ordered by identifier and then by falling score, not by time, so the 14:09 line comes
// first.
TEST_F(LeaderboardTest, ScoresSurviveAReopenBestFirstPerIdentifier) {
  {
    Leaderboard board(dir.path(), options());
    board.submit("orchard", 5);
    now += 60;
    board.submit("weekly", 40);
    now += 60;
    board.submit("orchard", 9);
    now += 60;
    board.submit("orchard", 7);
  }
  Leaderboard reopened(dir.path(), options());
  EXPECT_EQ(scores(reopened, "orchard"), (std::vector<int>{9, 7, 5}));
  EXPECT_EQ(scores(reopened, "weekly"), (std::vector<int>{40}));
  EXPECT_EQ(reopened.best("orchard")[0].date, "2024-03-05 14:09");
  EXPECT_EQ(readFile(file()),
            "orchard\t9\t2024-03-05 14:09\n"
            "orchard\t7\t2024-03-05 14:10\n"
            "orchard\t5\t2024-03-05 14:07\n"
            "weekly\t40\t2024-03-05 14:08\n");
  EXPECT_TRUE(messages.lines.empty());
}

TEST_F(LeaderboardTest, ABoardKeepsItsBestTen) {
  Leaderboard board(dir.path(), options());
  // Twelve scores for ten places: 11 and 12 push out 1 and 2, leaving 12 down to 3.
  for (int score = 1; score <= 12; ++score) board.submit("orchard", score);
  EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));

  const std::string before = readFile(file());
  // A score that does not reach the board returns false and leaves the file byte for byte the
  // same.
  EXPECT_FALSE(board.submit("orchard", 2));  // below the tenth
  EXPECT_EQ(readFile(file()), before);
  EXPECT_TRUE(board.submit("orchard", 100));
  EXPECT_EQ(scores(board, "orchard").front(), 100);
  // 100 takes the first place and pushes out 3, so the tenth is now 4.
  EXPECT_EQ(scores(board, "orchard").back(), 4);
  // Another board is not squeezed by this one.
  EXPECT_TRUE(board.submit("weekly", 1));
}

TEST_F(LeaderboardTest, TheSameTotalAgainKeepsTheDateItWasFirstReached) {
  Leaderboard board(dir.path(), options());
  board.submit("orchard", 30);
  const std::string before = readFile(file());
  // A day later the same total would carry a new date, so an unchanged file shows that the earlier
  // entry won.
  now += 24 * 3600;
  EXPECT_FALSE(board.submit("orchard", 30));
  EXPECT_EQ(readFile(file()), before);
  ASSERT_EQ(board.best("orchard").size(), 1u);
  EXPECT_EQ(board.best("orchard")[0].date, "2024-03-05 14:07");
}

TEST_F(LeaderboardTest, ADamagedFileIsKeptAsideAndItsGoodLinesWrittenBack) {
  const std::string damaged =
      "orchard\t20\t2024-01-01 10:00\n"
      "orchard\tlots\t2024-01-01 10:00\n"
      "orchard\t10\t2024-01-01 09:00\n"
      "\x01\x02 binary junk\n"
      "weekly\t3\t2024-02-30 25:00\n";
  writeFile(file(), damaged);
  Leaderboard board(dir.path(), options());
  EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{20, 10}));
  ASSERT_EQ(messages.lines.size(), 1u);
  const std::string& line = messages.lines[0];
  EXPECT_NE(line.find(file().string()), std::string::npos) << line;
  EXPECT_NE(line.find("3 bad lines"), std::string::npos) << line;
  EXPECT_NE(line.find("line 2"), std::string::npos) << line;
  EXPECT_NE(line.find("kept 2 scores"), std::string::npos) << line;
  EXPECT_NE(line.find("the original is kept as " + (dir / "leaderboard.txt.bad-1").string()),
            std::string::npos)
      << line;
  // As the progress file: the original aside, untouched, and the good lines back at once.
  EXPECT_EQ(readFile(dir / "leaderboard.txt.bad-1"), damaged);
  // This is checked before any submission, so the rewrite is the work of opening the board.
  EXPECT_EQ(readFile(file()), "orchard\t20\t2024-01-01 10:00\norchard\t10\t2024-01-01 09:00\n");

  board.submit("orchard", 15);
  EXPECT_EQ(readFile(file()),
            "orchard\t20\t2024-01-01 10:00\n"
            "orchard\t15\t2024-03-05 14:07\n"
            "orchard\t10\t2024-01-01 09:00\n");
  // A later save rewrites only the live file; the copy kept aside still holds the damaged bytes.
  EXPECT_EQ(readFile(dir / "leaderboard.txt.bad-1"), damaged);
}

// A file saved by a Windows editor: read as the game's own. Its mark used to make a board of its
// own ("\xef\xbb\xbforchard"), hiding the best score of the real one.
TEST_F(LeaderboardTest, AFileWithCrlfLineEndsAndAByteOrderMarkKeepsItsBoards) {
  // The hex escape ends at "o" because that is not a hex digit. An identifier starting with a to
  // f, such as "daily", would be swallowed into the escape unless the literal were split there.
  writeFile(file(),
            "\xef\xbb\xbforchard\t30\t2024-03-01 10:00\r\n"
            "orchard\t12\t2024-03-02 10:00\r\n"
            "weekly\t4\t2024-03-03 10:00\r\n");
  Leaderboard board(dir.path(), options());
  EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{30, 12}));
  EXPECT_EQ(scores(board, "weekly"), (std::vector<int>{4}));
  EXPECT_EQ(board.entries().size(), 3u);
  EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();
  // The save after this submission writes the file without the mark and with plain line feeds.
  board.submit("weekly", 5);
  EXPECT_EQ(readFile(file()),
            "orchard\t30\t2024-03-01 10:00\n"
            "orchard\t12\t2024-03-02 10:00\n"
            "weekly\t5\t2024-03-05 14:07\n"
            "weekly\t4\t2024-03-03 10:00\n");
}

TEST_F(LeaderboardTest, AFileJustPastTheSizeLimitIsKeptAsideUnreadAndABoardStartsAfresh) {
  std::string text = "orchard\t30\t2024-03-01 10:00\n";
  // Pads the text to exactly one byte over the limit. The first line is a valid score, so an empty
  // board shows that the content was not used.
  text.append(kLeaderboardFileMaxBytes + 1 - text.size(), '#');
  writeFile(file(), text);
  Leaderboard board(dir.path(), options());
  EXPECT_TRUE(board.entries().empty());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("more than the " + std::to_string(kLeaderboardFileMaxBytes)),
            std::string::npos)
      << messages.lines[0];
  EXPECT_EQ(readFile(dir / "leaderboard.txt.bad-1"), text);
  board.submit("orchard", 7);
  EXPECT_EQ(readFile(file()), "orchard\t7\t2024-03-05 14:07\n");
}

// Fourteen lines in rising order, with 5 given twice: the scores 10 to 21 compete for ten places,
// so 12 to 21 remain. A file that is merely unsorted, too long or repetitive is not damage, hence
// no message.
TEST_F(LeaderboardTest, AHandEditedFileIsNormalisedOnRead) {
  std::string text = "orchard\t5\t2024-01-02 00:00\norchard\t5\t2024-01-01 00:00\n";
  for (int score = 10; score < 22; ++score) {
    text += "orchard\t" + std::to_string(score) + "\t2024-01-03 00:00\n";
  }
  writeFile(file(), text);
  Leaderboard board(dir.path(), options());
  EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{21, 20, 19, 18, 17, 16, 15, 14, 13, 12}));
  EXPECT_TRUE(messages.lines.empty());

  // With only the repeated total left, the earlier date is kept even though it stands second in
  // the file.
  writeFile(file(), "orchard\t5\t2024-01-02 00:00\norchard\t5\t2024-01-01 00:00\n");
  Leaderboard repeats(dir.path(), options());
  ASSERT_EQ(repeats.best("orchard").size(), 1u);
  EXPECT_EQ(repeats.best("orchard")[0].date, "2024-01-01 00:00");
}

// Boards interleaved and out of order, as a file merged by hand might be: each keeps its own
// ten best, read in one sort where each line used to be inserted one by one.
TEST_F(LeaderboardTest, InterleavedBoardsEachKeepTheirBestTen) {
  std::string text;
  for (int score = 0; score < 15; ++score) {
    for (const char* id : {"weekly", "orchard", "daily"}) {
      // 7 and 15 share no factor, so the product modulo 15 gives each score from 0 to 14 once, in
      // the order 0, 7, 14, 6, 13 and so on. The best ten are therefore 14 down to 5 for each
      // board.
      text += std::string(id) + "\t" + std::to_string((score * 7) % 15) + "\t2024-01-03 00:00\n";
    }
  }
  writeFile(file(), text);
  Leaderboard board(dir.path(), options());
  const std::vector<int> best = {14, 13, 12, 11, 10, 9, 8, 7, 6, 5};
  for (const char* id : {"daily", "orchard", "weekly"}) EXPECT_EQ(scores(board, id), best) << id;
  EXPECT_EQ(board.entries().front().id, "daily");
  EXPECT_EQ(board.entries().back().id, "weekly");
}

// Mode 000 does not stop root from reading, so the hook stands in for it here; the real binary
// meets a real mode-000 file as an unprivileged user in the command-line tests.
TEST_F(LeaderboardTest, AnUnreadableFileIsKeptAsideAndNeverOverwritten) {
  const std::string fourScores =
      "orchard\t20\t2024-01-01 10:00\norchard\t10\t2024-01-01 09:00\n"
      "weekly\t3\t2024-02-01 10:00\nweekly\t2\t2024-02-01 09:00\n";
  writeFile(file(), fourScores);
  InstrumentedFileOps ops;
  // Only the next open fails, which is the one that reads the file. The opens made by later saves
  // go through, so the submission below can write a new file.
  ops.failNext(FileCall::kOpen, EACCES);
  Leaderboard board(dir.path(), options(&ops));
  EXPECT_TRUE(board.best("orchard").empty());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("could not be read"), std::string::npos) << messages.lines[0];
  EXPECT_NE(messages.lines[0].find("kept as"), std::string::npos) << messages.lines[0];

  // The next submission used to replace the four scores of two boards with its one line.
  board.submit("orchard", 5);
  EXPECT_EQ(readFile(dir / "leaderboard.txt.bad-1"), fourScores);
  EXPECT_EQ(readFile(file()), "orchard\t5\t2024-03-05 14:07\n");
}

// With the file neither readable nor movable, its scores are unknown, so the board must not write
// over it for the rest of the session. Submissions still count in memory, and the board names them
// as lost by the time it is gone.
TEST_F(LeaderboardTest, AnUnreadableFileThatCannotBeKeptAsideIsLeftAsItIs) {
  writeFile(file(), "orchard\t20\t2024-01-01 10:00\n");
  InstrumentedFileOps ops;
  ops.failNext(FileCall::kRead, EIO);
  ops.failNext(FileCall::kRename, EACCES);
  {
    Leaderboard board(dir.path(), options(&ops));
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_NE(messages.lines[0].find("left as it is"), std::string::npos) << messages.lines[0];
    // True means that the score entered the board, not that it reached the disk.
    EXPECT_TRUE(board.submit("orchard", 5));
    EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{5}));
  }
  EXPECT_EQ(readFile(file()), "orchard\t20\t2024-01-01 10:00\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"leaderboard.txt"});
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_NE(messages.lines[1].find("these scores are lost: orchard 5"), std::string::npos)
      << messages.lines[1];
}

// A folder or a named pipe in the file's place: never opened for reading (a pipe used to hold
// the start for good), never replaced, but kept aside, so the scores are saved in its place.
TEST_F(LeaderboardTest, WhatIsNotAFileIsKeptAsideWithoutWaitingOnIt) {
  for (const bool pipe : {true, false}) {
    TempDir place;
    const auto path = place / kLeaderboardFileName;
    if (pipe) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    } else {
      std::filesystem::create_directory(path);
    }
    // The folder is new for each round but the sink is shared, so the previous round's line must
    // go before lines are counted.
    messages.lines.clear();
    std::promise<void> done;
    auto opened = done.get_future();
    // The board is opened on its own thread so that waiting on the pipe shows up as a failure
    // after ten seconds instead of hanging the test run. The inner block destroys the board before
    // the promise is set, so the wait covers its end too.
    std::thread opener([&] {
      {
        Leaderboard board(place.path(), options());
        board.submit("orchard", 9);
      }
      done.set_value();
    });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening the write end releases a reader blocked in open, and closing it gives that reader
      // an end of file, so the join below can return. With O_NONBLOCK this open fails at once when
      // there is no reader, instead of blocking in turn.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the leaderboard waited on " << path;
    }
    opener.join();
    ASSERT_EQ(messages.lines.size(), 1u) << path;
    EXPECT_NE(messages.lines[0].find(pipe ? "named pipe" : "folder"), std::string::npos)
        << messages.lines[0];
    EXPECT_NE(messages.lines[0].find("kept as " + path.string() + ".bad-1"), std::string::npos)
        << messages.lines[0];
    // Looks at the type without opening the entry, since opening a pipe to read it would block
    // this test as well.
    EXPECT_EQ(std::filesystem::symlink_status(place / "leaderboard.txt.bad-1").type(),
              pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    EXPECT_NE(readFile(path).find("orchard\t9\t"), std::string::npos);
    EXPECT_EQ(place.names(),
              (std::vector<std::string>{"leaderboard.txt", "leaderboard.txt.bad-1"}));
  }
}

TEST_F(LeaderboardTest, OpeningRemovesTemporaryFilesAKilledSaveLeft) {
  // Temporary names carry a process id. One belonging to a process that has ended marks the file
  // as left behind, and only files with the leaderboard's own prefix are removed.
  const std::string gone = std::to_string(ro::test::deadProcessId());
  writeFile(dir / ("leaderboard.txt.tmp-" + gone + "-1"), "orchard\t1\t2024-01-01 10:00\n");
  writeFile(dir / ("progress.txt.tmp-" + gone + "-1"), "TRY=1\n");  // the store's, not ours
  Leaderboard board(dir.path(), options());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"progress.txt.tmp-" + gone + "-1"});
}

// A tab separates the fields of a line, so an identifier containing one could not be read back.
// Both refusals are told and neither creates a file; the message shows the tab as \x09 so that it
// stays visible.
TEST_F(LeaderboardTest, AnIdThatCannotBeStoredIsRefusedWithAMessage) {
  Leaderboard board(dir.path(), options());
  EXPECT_FALSE(board.submit("two\tfields", 10));
  EXPECT_FALSE(board.submit("", 10));
  EXPECT_TRUE(dir.names().empty());
  EXPECT_EQ(messages.lines.size(), 2u);
  EXPECT_NE(messages.lines[0].find("two\\x09fields"), std::string::npos) << messages.lines[0];
}

TEST_F(LeaderboardTest, ACreatedDataFolderIsMadeOnTheFirstSave) {
  // Two folder levels are missing, so the save has to create both.
  Leaderboard board(dir / "not" / "yet", options());
  EXPECT_TRUE(board.submit("orchard", 3));
  EXPECT_EQ(readFile(dir / "not" / "yet" / kLeaderboardFileName), "orchard\t3\t2024-03-05 14:07\n");
}

// One file call to break and the errno value it reports. The name becomes part of the test's name,
// so it may hold only letters and digits.
struct SaveFault {
  const char* name;
  FileCall call;
  int error;
};

class LeaderboardSaveFaultTest : public LeaderboardTest,
                                 public ::testing::WithParamInterface<SaveFault> {};

TEST_P(LeaderboardSaveFaultTest, LeavesTheOldFileAndNoTempAndTellsOncePerStreak) {
  InstrumentedFileOps ops;
  Leaderboard board(dir.path(), options(&ops));
  // This save succeeds, so there is an old file for the failing ones to leave alone.
  board.submit("orchard", 10);
  const std::string before = readFile(file());

  ops.failAlways(GetParam().call, GetParam().error);
  EXPECT_TRUE(board.submit("orchard", 20));
  EXPECT_TRUE(board.submit("orchard", 30));
  EXPECT_EQ(readFile(file()), before);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"leaderboard.txt"});
  // Two saves failed but only the first was told; the streak lasts until a save succeeds.
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("leaderboard could not be saved in " + dir.path().string()),
            std::string::npos)
      << messages.lines[0];
  EXPECT_NE(
      messages.lines[0].find(std::error_code(GetParam().error, std::generic_category()).message()),
      std::string::npos)
      << messages.lines[0];
  // Kept for the session, and saved with the next change once the disk is back.
  EXPECT_EQ(scores(board, "orchard"), (std::vector<int>{30, 20, 10}));

  ops.clearFaults();
  EXPECT_TRUE(board.submit("orchard", 40));
  Leaderboard reopened(dir.path(), options());
  // 20 and 30 were submitted while saving failed. They are here because a save writes the whole
  // board, not just the newest score.
  EXPECT_EQ(scores(reopened, "orchard"), (std::vector<int>{40, 30, 20, 10}));
  EXPECT_EQ(messages.lines.size(), 1u);

  // A new streak is told again.
  ops.failNext(GetParam().call, GetParam().error);
  board.submit("orchard", 50);
  // A second message proves that the successful save in between ended the first streak.
  EXPECT_EQ(messages.lines.size(), 2u);
}

// These are the steps up to and including the rename, where a failure must leave the old file in
// place. Syncing the folder is not among them, because by then the new file has already taken its
// name; it has a test of its own below.
INSTANTIATE_TEST_SUITE_P(EveryStep, LeaderboardSaveFaultTest,
                         ::testing::Values(SaveFault{"CreateTemp", FileCall::kOpen, ENOSPC},
                                           SaveFault{"Write", FileCall::kWrite, ENOSPC},
                                           SaveFault{"Sync", FileCall::kFsync, EIO},
                                           SaveFault{"Close", FileCall::kClose, EIO},
                                           SaveFault{"Rename", FileCall::kRename, EACCES}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed save is not forgotten: a later submission that changes nothing retries it, and so
// does the end, which names the scores it still could not write.
TEST_F(LeaderboardTest, AFailedSaveIsRetriedAndTheEndNamesWhatIsLost) {
  InstrumentedFileOps ops;
  {
    LeaderboardOptions retryAtOnce = options(&ops);
    // With no delay between tries, the repeated submission below can retry at once instead of
    // waiting its turn.
    retryAtOnce.retry = {std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
    Leaderboard board(dir.path(), retryAtOnce);
    ops.failNext(FileCall::kWrite, ENOSPC);
    EXPECT_TRUE(board.submit("orchard", 20));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_FALSE(board.submit("orchard", 20));  // nothing new, but the save is made now
    EXPECT_EQ(readFile(file()), "orchard\t20\t2024-03-05 14:07\n");
  }
  EXPECT_EQ(messages.lines.size(), 1u);

  messages.lines.clear();
  {
    Leaderboard board(dir.path(), options(&ops));
    // Only one rename fails, so the submission's save is lost but the try made while the board is
    // destroyed succeeds.
    ops.failNext(FileCall::kRename, EIO);
    EXPECT_TRUE(board.submit("orchard", 25));
  }  // the end's last try goes through
  EXPECT_EQ(readFile(file()), "orchard\t25\t2024-03-05 14:07\norchard\t20\t2024-03-05 14:07\n");

  messages.lines.clear();
  {
    Leaderboard board(dir.path(), options(&ops));
    ops.failAlways(FileCall::kWrite, ENOSPC);
    board.submit("orchard", 30);
    board.submit("weekly", 2);
  }
  // Cleared only after the block, so that the last try at the board's end fails too.
  ops.clearFaults();
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_NE(messages.lines[1].find("before the end"), std::string::npos) << messages.lines[1];
  // Only the unsaved 30 and 2 are named; 25 and 20 are already in the file from the blocks above.
  EXPECT_NE(messages.lines[1].find("these scores are lost: orchard 30, weekly 2"),
            std::string::npos)
      << messages.lines[1];
  EXPECT_EQ(dir.names(), std::vector<std::string>{"leaderboard.txt"});
}

// In the game the writer works in the background and retries by itself once the disk has room.
TEST_F(LeaderboardTest, TheBackgroundWriterRetriesWithoutAnotherSubmission) {
  InstrumentedFileOps ops;
  LeaderboardOptions background = options(&ops);
  background.synchronous = false;
  // Short delays let a retry come well within the ten-second deadline below.
  background.retry = {std::chrono::milliseconds(10), std::chrono::milliseconds(40)};
  Leaderboard board(dir.path(), background);
  ops.failAlways(FileCall::kWrite, ENOSPC);
  board.submit("orchard", 44);
  // Returns once the failed try is over, not once the score is saved, so the file is still absent
  // afterwards.
  board.waitIdle();
  EXPECT_FALSE(std::filesystem::exists(file()));
  ops.clearFaults();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // As waitIdle() can return with the save still owed, the test polls for the file itself; the
  // deadline turns a retry that never comes into a failure rather than a hang.
  while (!std::filesystem::exists(file()) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  board.waitIdle();
  EXPECT_EQ(readFile(file()), "orchard\t44\t2024-03-05 14:07\n");
}

TEST_F(LeaderboardTest, AFolderThatCannotBeSyncedKeepsTheNewFileAndSaysSo) {
  InstrumentedFileOps ops;
  Leaderboard board(dir.path(), options(&ops));
  // The folder is synced after the rename, so this failure cannot bring the old state back: the
  // new file stays and only its durability is in doubt.
  ops.failNext(FileCall::kFsyncDir, EIO);
  board.submit("orchard", 10);
  EXPECT_EQ(readFile(file()), "orchard\t10\t2024-03-05 14:07\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"leaderboard.txt"});
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("not made durable"), std::string::npos) << messages.lines[0];
}

TEST_F(LeaderboardTest, ShortWritesStillSaveEveryByte) {
  InstrumentedFileOps ops;
  // Each write takes at most three bytes. The first save is a single line of 29 bytes, so it needs
  // at least ten writes, and a save that ignored the returned count would lose the rest.
  ops.limitWriteChunk(3);
  Leaderboard board(dir.path(), options(&ops));
  for (int score = 1; score <= 10; ++score) board.submit("orchard", score * 111);
  Leaderboard reopened(dir.path(), options());
  // Compares whole entries, so a lost byte in a date or identifier would show as well as one in a
  // score.
  EXPECT_EQ(reopened.entries(), board.entries());
  EXPECT_TRUE(messages.lines.empty());
}

}  // namespace
}  // namespace ro::bridge
