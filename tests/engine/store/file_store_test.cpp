/*
 * Runs a store that keeps named ints in one text file against a real scratch folder, checking what
 * the disk holds before and after. A case usually puts files in the folder, constructs a store,
 * changes values and calls flush(), then reads the folder back. Loading, clearing leftovers and
 * keeping a damaged file aside all happen in the constructor, so files and planned faults must be
 * in place before it. The store's messages go to the fixture's log, and their number is part of
 * what is expected.
 */
#include "ro/file_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <ostream>

#include "dead_process.h"
#include "ro/instrumented_file_ops.h"
#include "store_test_support.h"

namespace ro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::readFile;
using testing::writeFile;

class FileStoreTest : public ::testing::Test {
 protected:
  // Synchronous, because the tests read the file straight after flush(). Pass an
  // InstrumentedFileOps to count file calls or make one fail; with null the store still works on
  // real files.
  FileStoreOptions options(FileOps* ops = nullptr) {
    return {.synchronous = true, .ops = ops, .sink = log.sink()};
  }
  std::filesystem::path file() const { return dir / kProgressFileName; }

  // The sink handed to a store points into log, so log must outlive it. Stores are locals of the
  // test body and are gone before these members are destroyed.
  testing::TempDir dir;
  testing::MessageLog log;
};

TEST_F(FileStoreTest, ValuesSurviveReopeningAndAbsentKeysReadZero) {
  {
    // The inner scope ends this store before the second one opens, so the values below can come
    // from the file alone.
    FileStore store(dir.path(), options());
    EXPECT_EQ(store.getInt("NHIGH_SCORE2"), 0);
    store.setInt("NHIGH_SCORE2", 25);
    store.setInt("L1TopTotal", -3);
    store.setInt("TRY", INT_MAX);
    store.setInt("SOUND", INT_MIN);
    store.flush();
  }
  FileStore reopened(dir.path(), options());
  EXPECT_EQ(reopened.getInt("NHIGH_SCORE2"), 25);
  EXPECT_EQ(reopened.getInt("L1TopTotal"), -3);
  EXPECT_EQ(reopened.getInt("TRY"), INT_MAX);
  EXPECT_EQ(reopened.getInt("SOUND"), INT_MIN);
  EXPECT_EQ(reopened.getInt("LV1CLEAR"), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileStoreTest, FileIsSortedAndTheSameWhateverTheOrderOfWrites) {
  testing::TempDir other;
  {
    FileStore store(dir.path(), options());
    for (const char* key : {"TRY", "LV1CLEAR", "NHIGH_SCORE", "GAMELEVEL"}) store.setInt(key, 1);
    // A second write to a key replaces its value: the file must hold one TRY line, not TRY=1
    // followed by TRY=4.
    store.setInt("TRY", 4);
    store.flush();
  }
  {
    FileStore store(other.path(), options());
    for (const char* key : {"GAMELEVEL", "NHIGH_SCORE", "TRY", "LV1CLEAR"}) store.setInt(key, 1);
    store.setInt("TRY", 4);
    store.flush();
  }
  EXPECT_EQ(readFile(file()), "GAMELEVEL=1\nLV1CLEAR=1\nNHIGH_SCORE=1\nTRY=4\n");
  EXPECT_EQ(readFile(other / kProgressFileName), readFile(file()));
}

// Written as it stands, this key and value would make the text "B=2\nC=5", two good lines that
// would load as B and C. The refused value is not held in memory either, so getInt() gives 0.
TEST_F(FileStoreTest, KeyThatIsNotAnIdentifierIsRefusedAndNeverReachesTheFile) {
  FileStore store(dir.path(), options());
  store.setInt("A", 1);
  store.setInt("B=2\nC", 5);
  store.flush();
  EXPECT_EQ(store.getInt("B=2\nC"), 0);
  EXPECT_EQ(readFile(file()), "A=1\n");
  ASSERT_EQ(log.lines().size(), 1u);
  // The newline is shown as \x0a, which keeps the message on one line.
  EXPECT_THAT(log.lines()[0], HasSubstr("B=2\\x0aC"));
}

TEST_F(FileStoreTest, UnchangedFlushDoesNoIo) {
  InstrumentedFileOps ops;
  FileStore store(dir.path(), options(&ops));
  store.setInt("SOUND", 1);
  store.flush();
  // Drops the calls made by loading and by the first save, leaving the counts to show what the
  // repeated flushes do.
  ops.resetCounts();

  store.flush();
  for (int frame = 0; frame < 120; ++frame) {
    store.setInt("SOUND", 1);
    store.flush();
  }
  EXPECT_EQ(ops.totalCount(), 0);
}

TEST_F(FileStoreTest, ChangeThenSameValueAgainSavesExactlyOnce) {
  InstrumentedFileOps ops;
  FileStore store(dir.path(), options(&ops));
  store.setInt("SOUND", 1);
  store.flush();
  ops.resetCounts();

  store.setInt("SOUND", 0);
  store.flush();
  store.setInt("SOUND", 0);
  store.flush();
  // A save puts its temporary file in place with one rename, so renames count finished saves. The
  // second 0 equals what was just saved and adds none.
  EXPECT_EQ(ops.count(FileCall::kRename), 1);
  EXPECT_EQ(readFile(file()), "SOUND=0\n");
}

// What matters at flush() is whether the values differ from those last saved, not whether setInt()
// was called with something new. Here SOUND goes 1, 0, 1, so there is nothing to write.
TEST_F(FileStoreTest, ValueChangedAndChangedBackBeforeFlushIsNoChange) {
  InstrumentedFileOps ops;
  FileStore store(dir.path(), options(&ops));
  store.setInt("SOUND", 1);
  store.flush();
  ops.resetCounts();

  store.setInt("SOUND", 0);
  store.setInt("SOUND", 1);
  store.flush();
  EXPECT_EQ(ops.totalCount(), 0);
}

TEST_F(FileStoreTest, OpeningAnEmptyFolderCreatesNothingUntilASave) {
  const auto data = dir / "a" / "b" / "data";
  {
    FileStore store(data, options());
    store.flush();
    // Checks the topmost missing folder, so not even part of the path may have been made by the
    // constructor or by a flush with no values.
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    store.setInt("GAMELEVEL", 3);
    store.flush();
  }
  EXPECT_EQ(readFile(data / kProgressFileName), "GAMELEVEL=3\n");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileStoreTest, OpeningRemovesTempFilesOfAKilledSaveAndNothingElse) {
  // Temporary files are named by process id and a number. An id whose process has ended marks the
  // file as a leftover.
  const std::string gone = std::to_string(ro::test::deadProcessId());
  writeFile(file(), "TRY=2\n");
  // Cut off in the middle of a line, as a killed save leaves it. TRY must still read 2 below,
  // since the content of a temporary file is not taken as progress.
  writeFile(dir / ("progress.txt.tmp-" + gone + "-7"), "TRY=3\nNHIG");
  writeFile(dir / ("progress.txt.tmp-" + gone + "-8"), "");
  // No process id can be read from this name, so no running process can claim the file and it goes
  // too.
  writeFile(dir / "progress.txt.tmp-junk", "");
  writeFile(dir / "progress.txt.bad-1", "kept");
  writeFile(dir / "notes.txt", "mine");

  FileStore store(dir.path(), options());
  EXPECT_EQ(store.getInt("TRY"), 2);
  EXPECT_THAT(dir.names(), ElementsAre("notes.txt", "progress.txt", "progress.txt.bad-1"));
  EXPECT_TRUE(log.lines().empty());
}

// Another game saving into the folder has its temporary file there for a moment; removing it
// made that save fail ("No such file or directory (while replacing the old file)").
TEST_F(FileStoreTest, OpeningLeavesTheTempFilesOfRunningProcessesAlone) {
  // The child does nothing but wait, which provides a live process id other than our own. It
  // leaves through _exit() so that it cannot run on into the rest of the tests.
  const pid_t sleeper = ::fork();
  ASSERT_GE(sleeper, 0);
  if (sleeper == 0) {
    ::pause();
    ::_exit(0);
  }
  {
    testing::TempDir elsewhere;  // so that this process has made a temporary file, number 1
    FileStore saving(elsewhere.path(), options());
    saving.setInt("TRY", 1);
    saving.flush();
  }
  const std::string other = "progress.txt.tmp-" + std::to_string(sleeper) + "-1";
  const std::string ours = "progress.txt.tmp-" + std::to_string(::getpid()) + "-1";
  // Our process id, but a number it never made: left by an earlier process with the same id.
  const std::string earlierLife = "progress.txt.tmp-" + std::to_string(::getpid()) + "-4000000000";
  writeFile(dir / other, "TRY=3\n");
  writeFile(dir / ours, "TRY=4\n");
  writeFile(dir / earlierLife, "TRY=5\n");
  {
    FileStore store(dir.path(), options());
    // The file numbered 4000000000 is gone although its process id is running: for our own id the
    // number decides as well.
    EXPECT_THAT(dir.names(), ::testing::UnorderedElementsAre(other, ours));
  }
  ::kill(sleeper, SIGKILL);
  ::waitpid(sleeper, nullptr, 0);
  // Once it is gone, its file is a leftover like any other.
  FileStore again(dir.path(), options());
  // The child has to be reaped before this open, as an ended but unreaped process still holds its
  // id. Our own number 1 stays because this process is still running.
  EXPECT_THAT(dir.names(), ElementsAre(ours));
}

// Fills a file to exactly the size limit: "SOUND=1\n" is 8 bytes, repeated kProgressFileMaxBytes /
// 8 times. That is exact only while the limit is a multiple of 8.
std::string repeated(std::string_view line, std::size_t times) {
  std::string text;
  text.reserve(line.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += line;
  return text;
}

struct BadFileCase {
  const char* name;
  // A std::string, not a C string, because one case holds a NUL byte.
  std::string content;
  ProgressValues kept;
  bool damaged;  // false: taken as it is, nothing kept aside and nothing said
  // Prints the name alone; some contents are as long as the size limit.
  friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class BadFileTest : public FileStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, KeepsGoodLinesAndTheOriginalAsideAndSaysSoOnce) {
  const BadFileCase& c = GetParam();
  writeFile(file(), c.content);
  {
    FileStore store(dir.path(), options());
    EXPECT_EQ(store.values(), c.kept);

    if (c.damaged) {
      EXPECT_THAT(dir.names(), ElementsAre("progress.txt", "progress.txt.bad-1"));
      EXPECT_EQ(readFile(dir / "progress.txt.bad-1"), c.content);
      // Written back at once, so the good part survives a session that changes nothing.
      EXPECT_EQ(readFile(file()), formatProgress(c.kept));
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_THAT(log.lines()[0], HasSubstr(file().string()));
      EXPECT_THAT(log.lines()[0], HasSubstr((dir / "progress.txt.bad-1").string()));
      // The count is of values, not lines, and is given even when it is 0.
      EXPECT_THAT(log.lines()[0], HasSubstr("kept " + std::to_string(c.kept.size())));
    } else {
      EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
      EXPECT_TRUE(log.lines().empty());
    }

    // Goes on from the repaired state: the next ordinary save must neither lose the kept values
    // nor bring bad lines back.
    store.setInt("TRY", 9);
    store.flush();
  }
  ProgressValues expected = c.kept;
  // Adds TRY, or replaces it where the file had one: lastLineWithoutNewline goes from 2 to 9.
  expected["TRY"] = 9;
  EXPECT_EQ(readFile(file()), formatProgress(expected));
  // Cleared so that the last check covers the second opening alone, which must find nothing left
  // to report.
  log.clear();
  FileStore reopened(dir.path(), options());
  EXPECT_EQ(reopened.values(), expected);
  EXPECT_TRUE(log.lines().empty());
}

// Some values are chosen to the byte. 4294967296 is 2^32, which would wrap to 0 in 32 bits, so it
// must be refused. "TRY=5\n" is 6 bytes, and with kProgressFileMaxBytes - 5 more the file is one
// byte over the limit; then even its good first line is not kept.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFileCase{"truncatedLine", "LV1CLEAR=1\nNHIGH_SC", {{"LV1CLEAR", 1}}, true},
        BadFileCase{"cutAfterEquals", "LV1CLEAR=1\nNHIGH_SCORE=", {{"LV1CLEAR", 1}}, true},
        BadFileCase{"garbageBytes",
                    std::string("\x7f"
                                "ELF\0\x01\xff\xfe\n\x9c\x10",
                                11),
                    {},
                    true},
        BadFileCase{"valueOutOfRange", "TRY=4294967296\nSOUND=1\n", {{"SOUND", 1}}, true},
        BadFileCase{"lineWithoutEquals", "SOUND 1\nGAMELEVEL=2\n", {{"GAMELEVEL", 2}}, true},
        BadFileCase{"validThenBadPart",
                    "GAMELEVEL=2\nLV1CLEAR=1\n\x01\x02 junk \x03\nNHIGH_SCORE=-5\n",
                    {{"GAMELEVEL", 2}, {"LV1CLEAR", 1}, {"NHIGH_SCORE", -5}},
                    true},
        BadFileCase{"onlyNewlines", "\n\n", {}, true}, BadFileCase{"emptyFile", "", {}, false},
        // Other editors' line ends and mark are read as they are, and written back plain.
        BadFileCase{"crlfLineEnds",
                    "GAMELEVEL=2\r\nLV1CLEAR=1\r\nNHIGH_SCORE=4\r\n",
                    {{"GAMELEVEL", 2}, {"LV1CLEAR", 1}, {"NHIGH_SCORE", 4}},
                    false},
        BadFileCase{"byteOrderMark",
                    "\xef\xbb\xbfLV1CLEAR=1\nSOUND=1\n",
                    {{"LV1CLEAR", 1}, {"SOUND", 1}},
                    false},
        BadFileCase{"crlfWithABadLine", "LV1CLEAR=1\r\nLV2CLEAR\r\n", {{"LV1CLEAR", 1}}, true},
        // Far above any real save; junk past it is not read (it used to be loaded whole, and a
        // 200 MB file took the game down with bad_alloc).
        BadFileCase{"justPastTheSizeLimit",
                    "TRY=5\n" + std::string(kProgressFileMaxBytes - 5, '#'),
                    {},
                    true},
        BadFileCase{"atTheSizeLimit",
                    repeated("SOUND=1\n", kProgressFileMaxBytes / 8),
                    {{"SOUND", 1}},
                    false},
        BadFileCase{"lastLineWithoutNewline", "SOUND=1\nTRY=2", {{"SOUND", 1}, {"TRY", 2}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The new number is one above the highest in use: with 1 and 3 taken it is 4, and the gap at 2 is
// not filled.
TEST_F(FileStoreTest, DamagedFileNeverReplacesAnEarlierKeptOne) {
  writeFile(dir / "progress.txt.bad-1", "first");
  writeFile(dir / "progress.txt.bad-3", "third");
  writeFile(file(), "TRY=1\nbroken\n");

  FileStore store(dir.path(), options());
  EXPECT_EQ(readFile(dir / "progress.txt.bad-1"), "first");
  EXPECT_EQ(readFile(dir / "progress.txt.bad-3"), "third");
  EXPECT_EQ(readFile(dir / "progress.txt.bad-4"), "TRY=1\nbroken\n");
  EXPECT_EQ(store.getInt("TRY"), 1);
}

TEST_F(FileStoreTest, FileThatCannotBeReadIsKeptAsideRatherThanOverwritten) {
  writeFile(file(), "TRY=5\n");
  InstrumentedFileOps ops;
  // Must be set before the store is constructed, as the constructor does the reading. The file
  // itself is good, but the store has no values from it, so a later save in its place would lose
  // TRY=5.
  ops.failNext(FileCall::kRead, EIO);

  FileStore store(dir.path(), options(&ops));
  EXPECT_EQ(store.getInt("TRY"), 0);
  EXPECT_EQ(readFile(dir / "progress.txt.bad-1"), "TRY=5\n");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0], HasSubstr("could not be read"));
}

TEST_F(FileStoreTest, DamagedFileThatCannotBeKeptAsideStaysUntilTheNextChange) {
  writeFile(file(), "TRY=5\nbad\n");
  InstrumentedFileOps ops;
  // Fails one rename, the move aside during opening. The rename of the save further down goes
  // through.
  ops.failNext(FileCall::kRename, EACCES);

  {
    FileStore store(dir.path(), options(&ops));
    EXPECT_EQ(store.getInt("TRY"), 5);
    EXPECT_EQ(readFile(file()), "TRY=5\nbad\n");
    EXPECT_THAT(dir.names(), ElementsAre("progress.txt"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0], HasSubstr("could not be kept aside"));
    // With nothing changed, flush() leaves the damaged file alone, since it is still the sole copy
    // of the bad line.
    store.flush();
    EXPECT_EQ(readFile(file()), "TRY=5\nbad\n");

    store.setInt("TRY", 6);
    store.flush();
  }
  // A real change outweighs keeping the bad line: the save replaces the file, and no second
  // message is given.
  EXPECT_EQ(readFile(file()), "TRY=6\n");
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace ro
