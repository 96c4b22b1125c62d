// What a client sends is checked before any work: every malformed body or query is a 400 with
// the reason, and a good one comes through whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api/leaderboard_query.h"
#include "api/player_name.h"
#include "api/run_submission.h"

namespace server {
namespace {

// Hands the request parsers plain strings and maps, with no socket or database, and checks which
// alternative of the returned variant comes back: the parsed request or an ApiError. The run tests
// build on one well-formed body, so a bad case made by changing a single member can only be
// refused for that member. Their refusals are matched on a fragment of the reason, which leaves
// the wording around it free to change. The query tests check the values that come through or the
// 400 status.
const std::string kId = "0123456789abcdef0123456789abcdef";
// Parentheses are needed here: with braces, 64 and 'a' would be taken as two characters and the
// secret would be two long.
const std::string kSecret(64, 'a');

nlohmann::json goodBody() {
  return {{"player", kId}, {"secret", kSecret}, {"name", "Robo"}, {"replay", "text"}};
}

TEST(RunSubmission, AGoodBodyComesThroughWhole) {
  nlohmann::json body = goodBody();
  body["extra"] = 1;  // a newer game may send more
  const auto parsed = parseRunSubmission(body.dump());
  ASSERT_TRUE(std::holds_alternative<RunSubmission>(parsed));
  const auto& run = std::get<RunSubmission>(parsed);
  EXPECT_EQ(run.playerId, kId);
  EXPECT_EQ(run.secret, kSecret);
  EXPECT_EQ(run.name, "Robo");
  EXPECT_EQ(run.replay, "text");
}

TEST(RunSubmission, EveryBadBodyIsA400NamingTheProblem) {
  struct Case {
    std::string body;
    std::string reason;  // a part of it
  };
  // Gives the good body with one member replaced. A null value removes the member instead, so this
  // helper cannot make a body that holds a literal JSON null.
  auto with = [](const char* member, nlohmann::json value) {
    nlohmann::json body = goodBody();
    if (value.is_null()) {
      body.erase(member);
    } else {
      body[member] = std::move(value);
    }
    return body.dump();
  };
  // The lengths sit one step outside the limits: 33 hex digits where 32 are wanted, 63 where 64
  // are, 25 characters in a name where 24 pass. 'g' is the first letter that is not a hex digit,
  // and the bytes c3 a9 are one accented letter in UTF-8.
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"player\":", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {"\"text\"", "not a JSON object"},
      {with("player", nullptr), "'player' is missing"},
      {with("player", 12), "'player' is missing or not a string"},
      {with("player", "0123456789ABCDEF0123456789ABCDEF"), "32 lowercase hex"},
      {with("player", kId + "0"), "32 lowercase hex"},
      {with("secret", nullptr), "'secret' is missing"},
      {with("secret", std::string(63, 'a')), "64 lowercase hex"},
      {with("secret", std::string(64, 'g')), "64 lowercase hex"},
      {with("name", nullptr), "'name' is missing"},
      {with("name", ""), "the name is empty"},
      {with("name", std::string(25, 'x')), "longer than 24"},
      {with("name", "tab\there"), "not printable ASCII"},
      {with("name", "caf\xc3\xa9"), "not printable ASCII"},
      {with("name", " Robo"), "starts or ends with a space"},
      {with("replay", nullptr), "'replay' is missing"},
      {with("replay", ""), "'replay' is empty"},
      {with("replay", std::string(kMaxReplayBytes + 1, 'x')), "longer than"},
      {with("replay", nlohmann::json::array()), "'replay' is missing or not a string"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseRunSubmission(c.body);
    // The oversized replay would flood the failure message, hence only the first 80 characters of
    // the body.
    ASSERT_TRUE(std::holds_alternative<ApiError>(parsed)) << c.body.substr(0, 80);
    const ApiError& error = std::get<ApiError>(parsed);
    EXPECT_EQ(error.status, 400);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos)
        << c.body.substr(0, 80) << " gave: " << error.reason;
  }
}

TEST(PlayerName, ShowableNamesPass) {
  for (const char* name : {"R", "Robo Orchard", "a-b_c.d!?#42", "xxxxxxxxxxxxxxxxxxxxxxxx"}) {
    EXPECT_EQ(playerNameProblem(name), std::nullopt) << name;
  }
}

TEST(LeaderboardQuery, DefaultsAndGoodValues) {
  const auto none = parseLeaderboardQuery({});
  ASSERT_TRUE(std::holds_alternative<LeaderboardQuery>(none));
  EXPECT_EQ(std::get<LeaderboardQuery>(none).limit, kDefaultPageSize);
  EXPECT_EQ(std::get<LeaderboardQuery>(none).offset, 0);

  // Both values are the largest accepted: 101 and 10001 are refused in the next test.
  const auto page = parseLeaderboardQuery({{"limit", "100"}, {"offset", "10000"}});
  ASSERT_TRUE(std::holds_alternative<LeaderboardQuery>(page));
  EXPECT_EQ(std::get<LeaderboardQuery>(page).limit, 100);
  EXPECT_EQ(std::get<LeaderboardQuery>(page).offset, 10000);

  const auto around = parseLeaderboardQuery({{"around", kId}, {"limit", "5"}});
  ASSERT_TRUE(std::holds_alternative<LeaderboardQuery>(around));
  EXPECT_EQ(std::get<LeaderboardQuery>(around).around, kId);
}

TEST(LeaderboardQuery, BadParametersAreRefused) {
  // A multimap keeps both entries of the case with limit 5 and limit 6, where a map would drop one
  // and leave a good query. 99999999999999999999 does not fit in 64 bits, and around and offset
  // are refused together though each is accepted alone.
  const std::multimap<std::string, std::string> cases[] = {
      {{"limit", "0"}},       {{"limit", "101"}},
      {{"limit", "-1"}},      {{"limit", "5x"}},
      {{"limit", ""}},        {{"limit", "99999999999999999999"}},
      {{"offset", "10001"}},  {{"limit", "5"}, {"limit", "6"}},
      {{"around", "nobody"}}, {{"around", kId}, {"offset", "3"}},
      {{"page", "2"}},
  };
  for (const auto& params : cases) {
    const auto parsed = parseLeaderboardQuery(params);
    ASSERT_TRUE(std::holds_alternative<ApiError>(parsed)) << params.begin()->first;
    EXPECT_EQ(std::get<ApiError>(parsed).status, 400);
  }
}

}  // namespace
}  // namespace server
