// The golden replays (tests/scenarios/replays) are tied to the rules version: each is known here
// by its fingerprint under the version it was recorded by. Their ctests replay them, so a change
// of what a level's tick does fails there; recorded again without a new rules version, they fail
// here, since the runs players kept under the old rules would then be refused as false instead
// of told apart as runs of other rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "level/rules_version.h"
#include "replay/fnv1a.h"
#include "replay/replay_format.h"
#include "temp_files.h"

namespace game {
namespace {

struct Golden {
  int rules;
  const char* name;
  const char* fingerprint;  // of the replay's text
};

// Rows are only added: a new rules version gets a row for every golden replay.
constexpr Golden kGolden[] = {
    {1, "level1_cleared", "ef7d87203c68ced3"},
    {1, "level2_cleared", "152f2fe3003075ee"},
    {1, "level3_cleared", "aa740d61b855f11b"},
    {1, "level4_cleared", "5f5f47aa26195265"},
    {1, "level5_cleared", "572b2256acb94fcc"},
    {1, "level6_cleared", "c9c7fd872ae73bc6"},
    {1, "level7_cleared", "5da7515ad430fca7"},
    {1, "level8_cleared", "3afca918c0caf0be"},
    {1, "level9_cleared", "edf740718ced2e6e"},
    {1, "level10_cleared", "29ae88d82941d91d"},
    {1, "level2_lost_to_a_pipe", "327b6dbff2386dcc"},
    {1, "level3_back_from_the_background", "685be4b9b8ed997f"},
    {1, "level4_missed_apple", "5bda924f19baf536"},
};

std::string fingerprintOf(const std::string& text) {
  Fnv1a h;
  h.text(text);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h.value()));
  return hex;
}

std::string row(int rules, const std::string& name, const std::string& fingerprint) {
  return "    {" + std::to_string(rules) + ", \"" + name + "\", \"" + fingerprint + "\"},\n";
}

TEST(GoldenReplays, AreKnownByTheRulesVersionTheyWereRecordedUnder) {
  const std::string bump =
      "a change of what a level's tick does needs a new rules version: bump kRulesVersion in "
      "src/level/rules_version.h, record the golden replays again (RO_UPDATE_GOLDEN=1 ctest -R "
      "scenario.replay) and add their rows to kGolden in " __FILE__;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(RO_GOLDEN_REPLAYS)) {
    if (entry.path().extension() == ".replay") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  std::string missing;
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    const std::string text = ro::test::readFile(file);
    const ReplayRead read = parseReplay(text);
    ASSERT_TRUE(read.replay) << name << ":" << read.line << ": " << read.problem << "\n"
                             << (read.unsupported ? "recorded under other rules; " + bump : "");
    const std::string fingerprint = fingerprintOf(text);
    const auto known = std::find_if(std::begin(kGolden), std::end(kGolden), [&](const Golden& g) {
      return g.rules == kRulesVersion && g.name == name;
    });
    if (known == std::end(kGolden)) {
      missing += row(kRulesVersion, name, fingerprint);
    } else {
      EXPECT_EQ(known->fingerprint, fingerprint)
          << "the golden replay " << name << " changed, but the rules version is still "
          << kRulesVersion << ": " << bump << "; its row would be\n"
          << row(kRulesVersion + 1, name, fingerprint);
    }
  }
  EXPECT_EQ(missing, "") << "golden replays without a row for rules version " << kRulesVersion
                         << ": add these to kGolden in " << __FILE__ << "\n"
                         << missing;
  for (const Golden& g : kGolden) {
    if (g.rules != kRulesVersion) continue;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(RO_GOLDEN_REPLAYS) /
                                        (std::string(g.name) + ".replay")))
        << "the golden replay " << g.name << " of rules version " << g.rules << " is gone";
  }
}

}  // namespace
}  // namespace game
