// A whole Battle match against the real server: the test queues a new player, and once the server
// has placed it in a match with bots the real client starts with that account, takes the match up
// where it is and follows it to its end.
#include "e2e/ClientRun.h"
#include "persist/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

class BattleMatch : public Testing::ClientRun {};

TEST_F(BattleMatch, AClientThatStartsDuringItsMatchPlaysItToTheEnd) {
    ASSERT_TRUE(Connect());
    const auto guest = CreateGuest("Osprey");
    ASSERT_TRUE(guest.contains("userId") && guest.contains("token")) << guest.dump();
    std::optional<std::int64_t> matchId;
    API::Instance().RegisterHandler("game/started", [&](const APIResponse& push) {
        matchId = push.json["data"].value("id", std::int64_t{-1});
    });
    const auto queued = Request("matchmaking/queue", {{"mode", 1}});
    ASSERT_TRUE(queued && queued->type == "matchmaking/queued") << (queued ? queued->raw : "");
    ASSERT_TRUE(PumpUntil([&] { return matchId.has_value(); })) << "no match found\n" << ServerLog();

    const std::string dataDir = server.DataDir() + "/client/data";
    std::filesystem::create_directories(dataDir);
    Platform::Settings::Instance().Set("dataDir", dataDir);  // the secret store keeps one set per folder
    Player saved(dataDir + "/savedata.qvd");
    saved.database.online.name = guest.value("name", "");
    saved.database.online.userId = guest["userId"].get<std::uint32_t>();
    saved.database.online.token = guest["token"].get<std::string>();
    ASSERT_TRUE(saved.Save());

    // The client signs in on a connection of its own; the server closes this one.
    std::filesystem::remove("battle-post-game.png");
    const std::string log = RunClient("BattleMatch.script", dataDir);
    EXPECT_TRUE(std::filesystem::exists("battle-post-game.png")) << "the post-game was drawn";
    std::filesystem::remove("battle-post-game.png");
    EXPECT_NE(log.find("Joining Game " + std::to_string(*matchId) + ", Mode: Battle"), std::string::npos)
        << log;
    EXPECT_NE(log.find(R"("type":"game/left","data":{"score")"), std::string::npos) << "knocked out\n" << log;
    EXPECT_EQ(log.find("Question refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("Script failed"), std::string::npos);
}

TEST_F(BattleMatch, AGuestQueuesFromTheMenuAndFollowsTheMatchToItsEnd) {
    const std::string log = RunClient("BattleFromTheMenu.script", server.DataDir() + "/client/data");
    EXPECT_NE(log.find(R"("type":"matchmaking/queue","data":{"mode":1})"), std::string::npos) << log;
    EXPECT_NE(log.find(", Mode: Battle"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("type":"game/pregame")"), std::string::npos)
        << "the match went through its pre-game";
    EXPECT_NE(log.find(R"("type":"game/question")"), std::string::npos) << "and its rounds";
    EXPECT_NE(log.find(R"("type":"game/left","data":{"score")"), std::string::npos) << "to its end";
    EXPECT_EQ(log.find("Question refused"), std::string::npos) << log;
}

// The fast server with time for the client's round intro, so the player can answer.
class AnsweredBattle : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 10000");
        ClientRun::SetUp();
    }
};

TEST_F(AnsweredBattle, AnAnswerOnTheQuestionScreenIsSentAndJudged) {
    for (const char* picture : {"battle-question.png", "battle-result.png"}) std::filesystem::remove(picture);
    const std::string log = RunClient("BattleAnswer.script", server.DataDir() + "/client/data");
    EXPECT_NE(log.find(R"("type":"game/answer","data":{"game":)"), std::string::npos) << log;
    const bool judged = log.find(R"("type":"answer/correct")") != std::string::npos ||
                        log.find(R"("error":"answer/incorrect")") != std::string::npos;
    EXPECT_TRUE(judged) << "the server judged the answer in time\n" << log;
    for (const char* picture : {"battle-question.png", "battle-result.png"}) {
        EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
        std::filesystem::remove(picture);
    }
}

}  // namespace
