/*
 * Writes a run as one line of words and reads such a line back into a verdict, so tests choose
 * what the verifier finds. Words it does not know, the salt among them, are skipped.
 */
#include "fake_run.h"

#include <sstream>

namespace server::test {

std::string fakeReplay(const FakeRun& run) {
  return "fake level " + std::to_string(run.level) + " score " + std::to_string(run.score) +
         " cleared " + (run.cleared ? "1" : "0") + " ticks 823 course " + run.course + " salt " +
         std::to_string(run.salt) + (run.play.empty() ? "" : " play " + run.play);
}

Verdict FakeVerifier::verify(std::string_view replay) {
  std::istringstream words{std::string(replay)};
  std::string word;
  if (!(words >> word) || word != "fake") return Verdict::refused("not a replay");
  VerifiedRun run;
  int cleared = 0;
  while (words >> word) {
    if (word == "refuse") return Verdict::refused("the fake says no");
    if (word == "unsupported") return Verdict::unsupported("the fake plays other rules");
    if (word == "unavailable") return Verdict::unavailable("the fake cannot look now");
    if (word == "level") words >> run.level;
    if (word == "score") words >> run.score;
    if (word == "cleared") words >> cleared;
    if (word == "ticks") words >> run.ticks;
    if (word == "course") words >> run.courseId;
    if (word == "play") words >> run.play;
  }
  // Reading to the end sets eof. In "fake level x score 9" the x is no number, so reading stops
  // early and the replay is refused.
  if (!words.eof()) return Verdict::refused("not a replay");
  run.cleared = cleared != 0;
  // The whole text, salt included, names the play, so replays differing only in salt are different
  // plays.
  if (run.play.empty()) run.play = "fake-play:" + std::string(replay);
  return Verdict::verified(run);
}

}  // namespace server::test
