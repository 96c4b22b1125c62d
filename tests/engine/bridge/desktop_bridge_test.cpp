/*
 * Drives a DesktopBridge through sign-in, banner, leaderboard and input handling without a window
 * or an SDL event queue: events are built by hand and passed straight to interceptEvent, whose
 * true result means the bridge took the event from the game. Building a second bridge on the same
 * scratch folder plays the next start of the game, which shows what lasts on disk (scores) and
 * what ends with the object (sign-in).
 */
#include "ro/bridge/desktop_bridge.h"

#include <gtest/gtest.h>

#include "bridge_test_support.h"

namespace ro::bridge {
namespace {

using testing::key;
using testing::mouseButton;

class DesktopBridgeTest : public ::testing::Test {
 protected:
  // Synchronous saving puts a score on disk before submitScore returns, so a second bridge can
  // read it while the first still lives.
  DesktopBridgeOptions options(std::string id = "orchard-total-score") {
    return {.dataDir = dir.path(),
            .leaderboardId = std::move(id),
            .leaderboard = {.synchronous = true, .sink = messages.sink()}};
  }
  testing::TempDir dir;
  testing::Messages messages;
};

TEST_F(DesktopBridgeTest, SignInSucceedsAtOnceAndLastsOnlyForTheProcess) {
  {
    DesktopBridge bridge(options());
    EXPECT_FALSE(bridge.isSignedIn());
    bridge.signIn();
    EXPECT_TRUE(bridge.isSignedIn());
  }
  DesktopBridge nextStart(options());
  EXPECT_FALSE(nextStart.isSignedIn());
}

TEST_F(DesktopBridgeTest, TheBannerFollowsTheLatestRequest) {
  DesktopBridge bridge(options());
  EXPECT_FALSE(bridge.bannerShown());
  bridge.showBanner();
  // Requests are not counted: two shows are undone by the one hide below.
  bridge.showBanner();
  EXPECT_TRUE(bridge.bannerShown());
  bridge.hideBanner();
  EXPECT_FALSE(bridge.bannerShown());
}

TEST_F(DesktopBridgeTest, ShowsTheConfiguredBoardUntilASubmissionNamesAnother) {
  DesktopBridge bridge(options("configured"));
  EXPECT_EQ(bridge.shownLeaderboardId(), "configured");
  bridge.submitScore("from-the-menu", 42);
  EXPECT_EQ(bridge.shownLeaderboardId(), "from-the-menu");
  EXPECT_EQ(bridge.leaderboard().best("from-the-menu").at(0).score, 42);
  // Signed out or not, the score is kept.
  EXPECT_FALSE(bridge.isSignedIn());

  DesktopBridge nextStart(options("configured"));
  EXPECT_EQ(nextStart.leaderboard().best("from-the-menu").at(0).score, 42);
}

TEST_F(DesktopBridgeTest, AClickWhileOpenClosesTheLeaderboardAndNeverReachesTheGame) {
  DesktopBridge bridge(options());
  bridge.showLeaderboards();
  ASSERT_TRUE(bridge.leaderboardOpen());
  EXPECT_TRUE(bridge.interceptEvent(mouseButton(true)));
  EXPECT_FALSE(bridge.leaderboardOpen());
  // The press has already closed the board, yet its release is taken too; otherwise the game would
  // get a release whose press it never saw.
  EXPECT_TRUE(bridge.interceptEvent(mouseButton(false)));
}

TEST_F(DesktopBridgeTest, AClickWhileClosedIsTheGames) {
  DesktopBridge bridge(options());
  EXPECT_FALSE(bridge.interceptEvent(mouseButton(true)));
  EXPECT_FALSE(bridge.interceptEvent(mouseButton(false)));
  EXPECT_FALSE(bridge.leaderboardOpen());
}

TEST_F(DesktopBridgeTest, TheBackKeyWhileOpenClosesTheLeaderboardAndNeverReachesTheGame) {
  // A new bridge for each key keeps one key's state from leaking into the next round.
  for (SDL_Scancode back : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_BACKSPACE}) {
    SCOPED_TRACE(SDL_GetScancodeName(back));
    DesktopBridge bridge(options());
    bridge.showLeaderboards();
    EXPECT_TRUE(bridge.interceptEvent(key(true, back)));
    EXPECT_FALSE(bridge.leaderboardOpen());
    // The game ends the menu on the release; it must not see this one.
    EXPECT_TRUE(bridge.interceptEvent(key(false, back)));
    // The next press is the game's again.
    EXPECT_FALSE(bridge.interceptEvent(key(true, back)));
    EXPECT_FALSE(bridge.interceptEvent(key(false, back)));
  }
}

}  // namespace
}  // namespace ro::bridge
