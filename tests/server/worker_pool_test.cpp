// The verification pool with the tests' worker program: verdicts come back through the real
// protocol, and a worker that crashes or hangs costs its own replay only.
#include "verify/worker_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "fake_run.h"
#include "temp_files.h"
#include "verify/worker_protocol.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using test::fakeReplay;
using test::FakeRun;

// The fake worker hangs for an hour, so the 2 s replay timeout is what ends a "fake hang".
WorkerPoolOptions fakeWorkers(int workers) {
  return {.command = {RO_TEST_FAKE_WORKER},
          .workers = workers,
          .replayTimeout = 2s,
          .queueTimeout = 5s};
}

// Nonsense from a worker of its own is the server's fault: the run is not refused for it.
TEST(WorkerProtocol, VerdictsSurviveTheTripAndNonsenseIsUnavailable) {
  const VerifiedRun run{
      .level = 4, .score = 3, .cleared = true, .courseId = "c", .ticks = 705, .play = "p"};
  const Verdict back = verdictFromJson(verdictToJson(Verdict::verified(run)));
  ASSERT_EQ(back.kind, Verdict::Kind::kVerified);
  EXPECT_EQ(back.run, run);
  for (const Verdict& sent :
       {Verdict::refused("why"), Verdict::unsupported("rules"), Verdict::unavailable("later")}) {
    const Verdict got = verdictFromJson(verdictToJson(sent));
    EXPECT_EQ(got.kind, sent.kind) << sent.reason;
    EXPECT_EQ(got.reason, sent.reason);
  }
  for (const char* nonsense : {"", "[]", "{\"level\":\"x\"}", "{\"score\":1}",
                               "{\"level\":4,\"score\":3,\"cleared\":true,\"course\":\"c\","
                               "\"ticks\":705}"}) {
    EXPECT_EQ(verdictFromJson(nonsense).kind, Verdict::Kind::kUnavailable) << nonsense;
  }
}

TEST(WorkerPool, AnswersManyRequestsAtOnceEachWithItsOwnVerdict) {
  WorkerPool pool(fakeWorkers(3));
  std::vector<std::future<Verdict>> answers;
  // Thirty requests compete for three workers. Each has its own score, so an answer handed to the
  // wrong caller would show.
  for (int i = 0; i < 30; ++i) {
    answers.push_back(std::async(std::launch::async, [&pool, i] {
      return pool.verify(fakeReplay({.level = 1 + i % 10, .score = i, .salt = i}));
    }));
  }
  for (int i = 0; i < 30; ++i) {
    const Verdict verdict = answers[static_cast<std::size_t>(i)].get();
    ASSERT_EQ(verdict.kind, Verdict::Kind::kVerified) << verdict.reason;
    EXPECT_EQ(verdict.run.level, 1 + i % 10);
    EXPECT_EQ(verdict.run.score, i);
  }
  // Three starts for three workers: each was reused and none had to be replaced.
  EXPECT_EQ(pool.startsSoFar(), 3);
  EXPECT_EQ(pool.verify("not a replay").kind, Verdict::Kind::kRefused);
}

// The server's fault, not the run's: the client is told to try again, and the worker is replaced.
TEST(WorkerPool, ACrashOrAHangLeavesThatReplayUnverifiedAndTheWorkerIsReplaced) {
  WorkerPool pool(fakeWorkers(1));
  struct Case {
    const char* replay;
    const char* reason;
  };
  for (const Case& c : {Case{"fake crash", "the verifier stopped while replaying it"},
                        Case{"fake hang", "took longer than the verifier allows"}}) {
    const Verdict verdict = pool.verify(c.replay);
    EXPECT_EQ(verdict.kind, Verdict::Kind::kUnavailable);
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
    // The one worker there is was started again and goes on answering.
    EXPECT_EQ(pool.verify(fakeReplay({})).kind, Verdict::Kind::kVerified);
  }
  EXPECT_EQ(pool.startsSoFar(), 3);
}

TEST(WorkerPool, WhenEveryWorkerIsBusyARequestIsToldToComeBack) {
  auto options = fakeWorkers(1);
  options.queueTimeout = 100ms;
  WorkerPool pool(options);
  auto hung = std::async(std::launch::async, [&pool] { return pool.verify("fake hang"); });
  std::this_thread::sleep_for(300ms);
  const Verdict waited = pool.verify(fakeReplay({}));
  EXPECT_EQ(waited.kind, Verdict::Kind::kUnavailable);
  EXPECT_EQ(hung.get().kind, Verdict::Kind::kUnavailable);
}

TEST(WorkerPool, AWorkerThatCouldNotBeStartedAgainIsStartedOnceItCan) {
  ro::test::TempDir dir;
  const auto program = dir / "worker";
  std::filesystem::copy_file(RO_TEST_FAKE_WORKER, program);
  auto options = fakeWorkers(1);
  options.command = {program.string()};
  options.queueTimeout = 100ms;
  WorkerPool pool(options);

  std::filesystem::rename(program, dir / "away");  // the worker's program is gone a while
  EXPECT_EQ(pool.verify("fake crash").kind, Verdict::Kind::kUnavailable);
  EXPECT_EQ(pool.verify(fakeReplay({})).kind, Verdict::Kind::kUnavailable);

  std::filesystem::rename(dir / "away", program);
  EXPECT_EQ(pool.verify(fakeReplay({})).kind, Verdict::Kind::kVerified);
}

TEST(WorkerPool, AProgramThatCannotStartIsToldAtOnce) {
  // The constructor itself throws, so a wrong command shows up before any replay is sent.
  EXPECT_THROW(WorkerPool({.command = {"/nonexistent/worker"}, .workers = 1}), std::runtime_error);
}

}  // namespace
}  // namespace server
