// Whole matches from the main menu back to it, played by the autoplay bot through the screens
// against the real server: the player really answers, and the server counts the game.
#include "e2e/ClientRun.h"
#include "persist/Player.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The fast server, with time for the client's round intro (about 8.5 s of spoken sounds and the
// loading cover, longer on a busy machine), so the first question of a round is still open when its
// screen shows; three rounds (Time Trial: questions) a match at most.
class MatchFromTheMenu : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 10000 --rounds 3");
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

// The client dies (SIGKILL) on its first question and starts over with the same account: the server
// gives it the match back and it plays it to its end (wrong answers: the shortest end).
TEST_F(MatchFromTheMenu, AClientKilledMidMatchAndStartedAgainGoesBackIntoTheMatch) {
    const std::string home = server.DataDir() + "/client";
    const std::string dataDir = home + "/killed";
    std::filesystem::create_directories(dataDir);
    const std::string firstLog = home + "/killed-first.log";
    const int out = open((home + "/killed-first.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    const pid_t first = Testing::Spawn(
        {VORLO_CLIENT_BINARY, "--headless", "--server", server.Uri(), "--ca-file", server.CaFile(),
         "--data-dir", dataDir, "--image-port", std::to_string(server.ImagePort()), "--splash-wait", "1",
         "--log-file", firstLog, "--autoplay", "battle", "--autoplay-answers", "wrong"},
        out);
    close(out);
    ASSERT_GT(first, 0);
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log.find(R"("type":"game/question")") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd none{-1, 0, 0};
        poll(&none, 0, 100);  // a real process: give it real time
        log = Testing::ReadWholeFile(firstLog);
    }
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const auto at = log.find("Joining Game ");
    ASSERT_NE(at, std::string::npos) << log;
    const auto from = at + std::string("Joining Game ").size();
    const std::string matchId = log.substr(from, log.find(',', from) - from);

    const auto again =
        RunClientWith({"--autoplay", "battle", "--autoplay-answers", "wrong", "--autoplay-games", "1"},
                      "killed-again", dataDir, std::chrono::seconds(150));
    EXPECT_EQ(again.code, 0) << again.output << "\n--- client log ---\n" << again.log;
    // Back in the same match: the client joins it (through the match-found notice or, as a restarted
    // client, through its own resumption, whichever comes first).
    EXPECT_NE(again.log.find(R"("type":"game/join","data":{"game":)" + matchId + "}"), std::string::npos)
        << "back in the same match\n"
        << again.log;
    EXPECT_NE(again.log.find(R"("type":"game/answer","data":{"game":)" + matchId), std::string::npos)
        << "and answering in it";
    EXPECT_NE(again.output.find("autoplay match 1: mode battle"), std::string::npos) << again.output;
    EXPECT_EQ(GamesPlayed(dataDir), 1);
}

}  // namespace
