// Whole matches from the main menu back to it, played by the autoplay bot through the screens
// against the real server: the player really answers, and the server counts the game.
#include "e2e/ClientRun.h"
#include "persist/Player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The fast server, with time for the client's round intro (about 8 s of spoken sounds and the
// loading cover), so the first question of a round is still open when its screen shows.
class MatchFromTheMenu : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 9000");
        ClientRun::SetUp();
    }

    // The games the server has recorded for the account the client made in this folder.
    std::int64_t GamesPlayed(const std::string& dataDir) {
        Player saved(dataDir + "/savedata.qvd");
        saved.Load();
        if (saved.database.online.userId == 0) {
            ADD_FAILURE() << "no saved account in " << dataDir;
            return -1;
        }
        if (!API::Instance().IsConnected()) {
            if (!Connect()) return -1;
            CreateGuest("Scorer");
        }
        const auto loaded = Request("account/load", {{"accountId", saved.database.online.userId}});
        if (!loaded || loaded->type != "account/loaded") {
            ADD_FAILURE() << (loaded ? loaded->raw : "no reply");
            return -1;
        }
        return loaded->json["data"].value("games", std::int64_t{-1});
    }

    struct Played {
        std::string output;
        std::string log;
        std::int64_t games;
    };
    Played Play(const std::string& mode, const std::string& answers) {
        const std::string dataDir = server.DataDir() + "/client/" + mode + "-" + answers;
        std::filesystem::create_directories(dataDir);
        const auto run =
            RunClientWith({"--autoplay", mode, "--autoplay-answers", answers, "--autoplay-games", "1"},
                          mode + "-" + answers, dataDir, std::chrono::seconds(150));
        EXPECT_EQ(run.code, 0) << run.output << "\n--- client log ---\n" << run.log;
        EXPECT_EQ(run.log.find("Autoplay failed"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Question refused"), std::string::npos) << run.log;
        return {run.output, run.log, GamesPlayed(dataDir)};
    }
};

TEST_F(MatchFromTheMenu, ATimeTrialIsAnsweredQuestionAfterQuestionAndCounted) {
    const auto played = Play("timetrial", "right");
    EXPECT_NE(played.output.find("autoplay match 1: mode timetrial, rounds "), std::string::npos)
        << played.output;
    EXPECT_EQ(played.output.find("rounds 0,"), std::string::npos) << "the player answered\n" << played.log;
    EXPECT_NE(played.log.find(R"("type":"answer/correct")"), std::string::npos) << "and was judged right";
    EXPECT_EQ(played.log.find("no skip sent"), std::string::npos)
        << "no question outlived its deadline on screen\n"
        << played.log;
    EXPECT_NE(played.log.find("Autoplay tapped GamePostGame/Column/Action"), std::string::npos)
        << "the post-game led back to the menu";
    EXPECT_EQ(played.games, 1);
}

// Wrong answers: the first revive is paid and the player stays in, the second is declined and the
// player is out and sees the post-game.
TEST_F(MatchFromTheMenu, ABattleLostByWrongAnswersRevivesOnceThenEndsOnThePostGameAndIsCounted) {
    const auto played = Play("battle", "wrong");
    EXPECT_NE(played.log.find(R"("error":"answer/incorrect")"), std::string::npos) << played.log;
    EXPECT_NE(played.log.find("Autoplay tapped GameResult/Panel/Revive"), std::string::npos) << played.log;
    EXPECT_NE(played.log.find(R"("type":"game/revived")"), std::string::npos) << "the revive was paid";
    EXPECT_NE(played.log.find("Autoplay tapped GameResult/Panel/Continue"), std::string::npos);
    EXPECT_NE(played.output.find("end out"), std::string::npos) << played.output;
    EXPECT_NE(played.log.find("Autoplay tapped GamePostGame/Column/Action"), std::string::npos);
    EXPECT_EQ(played.games, 1);
}

TEST_F(MatchFromTheMenu, LeavingOnAQuestionLeadsBackToTheMainMenu) {
    std::filesystem::remove("left-to-menu.png");
    const std::string log = RunClient("LeaveMidMatch.script", server.DataDir() + "/client/leave");
    EXPECT_NE(log.find(R"("type":"game/left")"), std::string::npos) << "the server let the player go\n"
                                                                    << log;
    EXPECT_TRUE(std::filesystem::exists("left-to-menu.png")) << "the menu was drawn";
    std::filesystem::remove("left-to-menu.png");
}

}  // namespace
