// What both clients of the shared leaderboard decide alike: what a server address is worth, the
// request's body, which answers are final, the pauses, the board and its rows, the player's
// record and name.
#include "ro/bridge/online_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ro/bridge/run_refusal.h"

namespace ro::bridge {
namespace {

using namespace std::chrono_literals;

// The id is 32 characters and the secret 64, the lengths identityFrom gives below. Both letters
// are lowercase hex digits, so the record rules accept them, and the id's run of 'a' is why the
// fallback name further down is "robot-aaaaaa".
const PlayerIdentity kYou{std::string(32, 'a'), std::string(64, 'b')};

TEST(ServerAddress, OnlyThisMachineTakesPlainHttpWithoutAWord) {
  const struct {
    std::string_view url;
    ServerAddress expected;
  } cases[] = {
      {"https://scores.example.org", ServerAddress::kSecure},
      {"http://127.0.0.1:8080", ServerAddress::kPlainLoopback},
      {"http://localhost/", ServerAddress::kPlainLoopback},
      {"http://[::1]:9/", ServerAddress::kPlainLoopback},
      {"http://scores.example.org", ServerAddress::kPlainElsewhere},
      // Addresses that only begin like this machine's are another machine.
      {"http://localhost.example.org", ServerAddress::kPlainElsewhere},
      {"http://127.0.0.1.example.org:80", ServerAddress::kPlainElsewhere},
      {"http://localhost@scores.example.org/", ServerAddress::kPlainElsewhere},
      {"http://localhost:80@scores.example.org", ServerAddress::kPlainElsewhere},
      {"http://[::1].example.org", ServerAddress::kPlainElsewhere},
      {"ftp://scores.example.org", ServerAddress::kNotHttp},
      {"scores.example.org", ServerAddress::kNotHttp},
      {"javascript:alert(1)", ServerAddress::kNotHttp},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyServerUrl(c.url), c.expected) << c.url;
  // Both trailing slashes go, so a path that starts with its own slash, as topPath's does, can
  // follow the base without doubling it.
  EXPECT_EQ(serverBase("https://scores.example.org//"), "https://scores.example.org");
}

TEST(OnlineProtocol, TheRunsBodyHoldsTheIdentityTheNameAndTheReplayAsTheApiSays) {
  // The replay carries newlines, quotes and a control character, which JSON forbids raw inside a
  // string. Each must be escaped on the way out and come back unchanged from the parser.
  const std::string replay = "robo-orchard replay 1\nlevel 1\n\"quoted\" \x01\n";
  const std::string body = runRequestBody(kYou, "Robo \"Ace\"", replay);
  // The order of the fields is checked on the raw text because nlohmann::json sorts an object's
  // keys by default, so the parsed value can't show it.
  EXPECT_TRUE(body.starts_with("{\"player\":\"" + kYou.id + "\",\"secret\":\"" + kYou.secret +
                               "\",\"name\":"));
  const auto json = nlohmann::json::parse(body);
  EXPECT_EQ(json["name"], "Robo \"Ace\"");
  EXPECT_EQ(json["replay"], replay);
  // Exactly player, secret, name and replay: a field added to the body fails here.
  EXPECT_EQ(json.size(), 4u);
}

TEST(OnlineProtocol, OnlyNoAnswerATimeoutTooManyRequestsAndTheServersTroubleAreTriedAgain) {
  // Status 0 stands for no answer at all. 408 and 429 are the only statuses of the 4xx range
  // listed as worth another try; the others tested below are final, because sending the same
  // request again would not change them.
  for (const int status : {0, 408, 429, 500, 502, 503})
    EXPECT_TRUE(worthRetrying(status)) << status;
  for (const int status : {200, 400, 403, 404, 409, 413, 422}) {
    EXPECT_FALSE(worthRetrying(status)) << status;
  }
  // The reason comes from the JSON body when there is one. A body that isn't JSON, such as a
  // proxy's HTML page, must not throw, and the status number takes its place.
  EXPECT_EQ(refusalReason({422, R"({"status":422,"reason":"the run is refused: cut"})"}),
            "the run is refused: cut");
  EXPECT_EQ(refusalReason({400, "<html>"}), "status 400");
}

// Refused is never deleted: every final answer that is not an acceptance keeps the run aside,
// whatever the status (409, 422, one of the server's own), and only the server's trouble or no
// answer (a 503 for a run it cannot verify now) keeps it in the outbox.
TEST(OnlineProtocol, EveryAnswerIsAcceptedTriedLaterOrRefusedAndKept) {
  for (const int status : {200, 201, 204}) EXPECT_EQ(runAnswer(status), RunAnswer::kAccepted);
  for (const int status : {0, 408, 429, 500, 503, 599}) {
    EXPECT_EQ(runAnswer(status), RunAnswer::kTryLater) << status;
  }
  for (const int status : {301, 400, 401, 403, 404, 409, 410, 413, 418, 422, 426, 451}) {
    EXPECT_EQ(runAnswer(status), RunAnswer::kRefused) << status;
  }
}

// A run the server could not be given at all: said why, never sent (the body could not carry
// it), and never parsed (a replay of another version is the server's to judge).
TEST(OnlineProtocol, WhatCannotBeSentIsToldAndTheBodyNeverThrows) {
  EXPECT_EQ(unsendableRun("robo-orchard replay 9\nanything the server may know\n"), std::nullopt);
  EXPECT_EQ(unsendableRun("caf\xc3\xa9\n"), std::nullopt);
  EXPECT_EQ(unsendableRun(""), "is empty");
  EXPECT_EQ(unsendableRun("ok\n\xff\n"), "is not UTF-8 text (byte 4)");
  EXPECT_EQ(unsendableRun("\xc0\xaf"), "is not UTF-8 text (byte 1)") << "an overlong '/'";
  EXPECT_EQ(unsendableRun("\xed\xa0\x80"), "is not UTF-8 text (byte 1)") << "a surrogate";
  EXPECT_TRUE(unsendableRun(std::string((1 << 20) + 1, 'x')).has_value());
  // It used to throw, and the exception ended the game at every start.
  EXPECT_NO_THROW(runRequestBody(kYou, "Robo", "\xff\xfe"));
}

TEST(RunRefusal, TheReasonIsKeptPrintableAndReadsBackAsAnEditorMaySaveIt) {
  const RunRefusal refusal{409, "first submitted by another player"};
  EXPECT_EQ(refusalText(refusal), "status=409\nreason=first submitted by another player\n");
  EXPECT_EQ(parseRefusal(refusalText(refusal)), refusal);
  EXPECT_EQ(parseRefusal("\xEF\xBB\xBFreason=x\r\nstatus=422\r\nlater=1\r\n"),
            (RunRefusal{422, "x"}));
  EXPECT_EQ(parseRefusal("reason=no status\n"), std::nullopt);
  // The server's words may hold anything: what is kept is one printable line, bounded.
  const std::string kept = refusalText({422, "line\nbreak \x1b[2J" + std::string(1000, 'z')});
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 2);
  EXPECT_LT(kept.size(), 400u);
  EXPECT_EQ(kept.find('\x1b'), std::string::npos);
  EXPECT_EQ(refusalOf({418, "<html>"}), (RunRefusal{418, "status 418"}));
  EXPECT_EQ(refusalFileName("0123456789abcdef.replay"), "outbox/refused/0123456789abcdef.reason");
}

TEST(OnlineProtocol, PausesDoubleFromTheFirstUpToTheLongest) {
  std::vector<long> pauses;
  std::chrono::milliseconds pause{0};
  for (int i = 0; i < 11; ++i) {
    // Each call gets the pause before it, and zero means there was none yet, which gives the first
    // pause of 1000 ms. After nine calls the pause is 256000; doubled it would be 512000, so it is
    // cut to 300000, and the eleventh call shows that it stays there.
    pause = nextRetryPause(pause, 1000ms, 300000ms);
    pauses.push_back(static_cast<long>(pause.count()));
  }
  EXPECT_EQ(pauses, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000,
                                       300000, 300000}));
}

TEST(OnlineProtocol, TheBoardNeedsItsTopWholeAndTakesTheNeighbourhoodWhenThere) {
  // The slash in the board's id becomes %2F, since a plain one would split the id into two path
  // segments.
  EXPECT_EQ(topPath("orchard total/x"), "/v1/leaderboards/orchard%20total%2Fx?limit=10");
  EXPECT_EQ(aroundPath("orchard", kYou.id),
            "/v1/leaderboards/orchard?around=" + kYou.id + "&limit=5");
  const HttpReply top{
      200, R"({"players":12,"entries":[{"rank":1,"player":"p","name":"Ace","total":47}]})"};
  const HttpReply around{
      200, R"({"entries":[{"rank":9,"player":")" + kYou.id + R"(","name":"Me","total":3}]})"};
  // An entry is marked as the player's own by comparing its player id with the one passed in: "p"
  // gives false in the top list, kYou.id gives true in the neighbourhood.
  const auto board = boardFrom(top, around, kYou.id);
  ASSERT_TRUE(board);
  EXPECT_EQ(board->players, 12);
  EXPECT_EQ(board->top, (std::vector<OnlineEntry>{{1, "Ace", 47, false}}));
  EXPECT_EQ(board->around, (std::vector<OnlineEntry>{{9, "Me", 3, true}}));
  // Not yet on the board: the top alone.
  const auto notYet = boardFrom(top, {404, R"({"status":404})"}, kYou.id);
  ASSERT_TRUE(notYet);
  EXPECT_TRUE(notYet->around.empty());
  // A good neighbourhood can't stand in for a bad top. The cases are a default reply, a failed
  // status with valid JSON, a body that doesn't parse, and a rank sent as text instead of a
  // number.
  for (const HttpReply& bad :
       {HttpReply{}, HttpReply{503, "{}"}, HttpReply{200, "not json"},
        HttpReply{200, R"({"entries":[{"rank":"1","name":"x","total":1}]})"}}) {
    EXPECT_FALSE(boardFrom(bad, around, kYou.id)) << bad.status << " " << bad.body;
  }
}

// The total falls as the rank rises, so every rank gives a different row and comparing whole
// entries shows which one stands where: entry(40) is {40, "p40", 60, false}.
OnlineEntry entry(std::int64_t rank, bool you = false) {
  return {rank, "p" + std::to_string(rank), 100 - rank, you};
}

TEST(OnlineBoard, RowsAreTheTopOrTheTopFiveAGapAndTheNeighbourhood) {
  OnlineBoard board;
  for (int rank = 1; rank <= 10; ++rank) board.top.push_back(entry(rank));
  EXPECT_EQ(boardRows(board).size(), 10u);  // not on the board yet: the top ten

  board.around = {entry(40), entry(41), entry(42, true), entry(43), entry(44)};
  const auto rows = boardRows(board);
  // Five top rows, one gap and five neighbours. The gap is an empty optional at index 5, so the
  // neighbours start at index 6 and rank 42 is at index 8.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[4], entry(5));
  EXPECT_FALSE(rows[5]);  // the gap
  EXPECT_EQ(rows[8], entry(42, true));

  // Just past the top five: the neighbourhood's rows that the top shows are not shown twice.
  board.around = {entry(4), entry(5), entry(6), entry(7, true), entry(8)};
  const auto near = boardRows(board);
  // Ranks 4 and 5 are dropped from the neighbourhood, leaving 5 + 1 + 3 rows. The gap stays even
  // though rank 6 follows rank 5 directly.
  ASSERT_EQ(near.size(), 9u);
  EXPECT_FALSE(near[5]);
  EXPECT_EQ(near[6], entry(6));

  // The neighbourhood is still filled in from the step before, and the mark on rank 3 is enough to
  // leave it out.
  board.top[2].you = true;  // in the top: the top alone
  EXPECT_EQ(boardRows(board).size(), 10u);
}

TEST(OnlineBoard, TheHeadingSaysWhoseListItIs) {
  OnlineBoard board;
  board.players = 1;
  EXPECT_EQ(boardHeading("orchard", board, true), "online: orchard - 1 player");
  board.players = 3;
  EXPECT_EQ(boardHeading("orchard", board, true), "online: orchard - 3 players");
  // The last argument matters once there is no board: true adds "offline - " before the local
  // list's heading, false leaves it bare.
  EXPECT_EQ(boardHeading("orchard", std::nullopt, true), "offline - on this computer: orchard");
  EXPECT_EQ(boardHeading("orchard", std::nullopt, false), "on this computer: orchard");
}

TEST(PlayerRecord, MadeFromRandomBytesAndReadBackOnlyWhenWhole) {
  IdentityBytes bytes{};
  // The first three bytes are 0, 37 and 74, in hex 00, 25 and 4a, which gives the "00254a"
  // expected below. The cast wraps larger products: 7 * 37 = 259 becomes 3.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37);
  const PlayerIdentity made = identityFrom(bytes);
  EXPECT_EQ(made.id.substr(0, 6), "00254a");
  EXPECT_EQ(made.id.size(), 32u);
  EXPECT_EQ(made.secret.size(), 64u);
  const auto back = parsePlayerRecord(playerRecordText(made));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, made.id);
  EXPECT_EQ(back->secret, made.secret);
  // In turn: nothing at all, values that are too short, a record without its id, and an id in
  // uppercase, which is refused although its length is right.
  for (const std::string& damaged : std::vector<std::string>{
           "", "id=abc\nsecret=def\n", "secret=" + std::string(64, 'b'),
           "id=" + std::string(32, 'A') + "\nsecret=" + std::string(64, 'b') + "\n"}) {
    EXPECT_FALSE(parsePlayerRecord(damaged)) << damaged;
  }
}

TEST(PlayerRecord, TheBoardShowsTheSettingOnlyWhenItIsShowable) {
  EXPECT_EQ(shownPlayerName("Robo Ace", kYou).name, "Robo Ace");
  EXPECT_FALSE(shownPlayerName("Robo Ace", kYou).problem);
  // An empty setting is no mistake: the name made from the id is used and no problem is reported.
  EXPECT_EQ(shownPlayerName("", kYou).name, "robot-aaaaaa");
  EXPECT_FALSE(shownPlayerName("", kYou).problem);
  // A space at either end, a control character and 27 characters where 24 are allowed. Each falls
  // back to the same made name but, unlike the empty setting, also says why.
  for (const std::string_view bad : {" Robo", "Robo ", "Rob\to", "a-name-longer-than-24-chars"}) {
    const ShownName shown = shownPlayerName(bad, kYou);
    EXPECT_EQ(shown.name, "robot-aaaaaa") << bad;
    ASSERT_TRUE(shown.problem) << bad;
    EXPECT_TRUE(shown.problem->starts_with("player-name: ")) << bad;
  }
}

}  // namespace
}  // namespace ro::bridge
