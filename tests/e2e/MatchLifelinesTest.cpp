// Matches played through the real client against the real server, short ones (the server's test
// options cut them to two rounds): every lifeline and a time-out on the question screen, a level-up
// on the post-game, and a Category match answered to its end.
#include "e2e/ClientRun.h"
#include "persist/Player.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// One line of a screen dump: a node that was shown.
struct Shown {
    std::string path;
    std::string text;
    bool enabled = false;
};

std::vector<Shown> ReadDump(const std::string& file) {
    std::vector<Shown> nodes;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto node = nlohmann::json::parse(line, nullptr, false);
        if (!node.is_object()) continue;
        nodes.push_back({node.value("path", ""), node.value("text", ""), node.value("enabled", false)});
    }
    return nodes;
}

// What a dump of the question screen shows of its question.
struct QuestionShown {
    std::string question;
    std::vector<std::string> answers;         // the answer buttons shown, by node name
    std::map<std::string, int> surveyCounts;  // answer -> the survey badge's count
    std::vector<std::string> markedRight;     // answers with the right-answer mark
    std::map<std::string, bool> lifelines;    // lifeline button -> takes a tap
};

// The rest of path after prefix, or nothing when path does not start with it.
std::optional<std::string> After(const std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return path.substr(prefix.size());
}

QuestionShown ReadQuestion(const std::string& file) {
    QuestionShown shown;
    for (const auto& node : ReadDump(file)) {
        // Paths start at the scene's root; the screen sits where the scene puts it.
        const auto at = node.path.find("/VersusQuestion/Column/");
        if (at == std::string::npos) continue;
        const std::string path = node.path.substr(at + 1);
        if (path == "VersusQuestion/Column/Question/Panel/Text") shown.question = node.text;
        if (auto name = After(path, "VersusQuestion/Column/Lifelines/");
            name && name->find('/') == std::string::npos)
            shown.lifelines[*name] = node.enabled;
        auto below = After(path, "VersusQuestion/Column/Question/TextQuestion/Answers/");
        if (!below) below = After(path, "VersusQuestion/Column/Question/ImageQuestion/Answers/");
        if (!below) continue;
        const auto slash = below->find('/');
        const std::string name = below->substr(0, slash);
        const std::string rest = slash == std::string::npos ? "" : below->substr(slash);
        if (rest.empty()) shown.answers.push_back(name);
        if (rest == "/Survey/Count") shown.surveyCounts[name] = node.text.empty() ? -1 : std::stoi(node.text);
        if (rest == "/Mark/Correct") shown.markedRight.push_back(name);
    }
    return shown;
}

// The fast server with two rounds a match and an answer time long enough for a script to use
// lifelines; its own grace takes the client's time-out skip, a second after the deadline. Its round intro is
// a little shorter than the client's (about 8.5 s with the loading cover), so the bots have answered when the
// question shows and the rest of the answer time is still the player's. Its questions (tests/e2e/data) all
// have four answers, so the 50 : 50 always has two to take away.
class ShortMatch : public Testing::ClientRun {
  protected:
    void SetUp() override {
        server.SetExtraArgs("--round-intro 8000 --answer-time 8000 --rounds 2 --content-dir " +
                            std::string(VORLO_SOURCE_DIR) + "/tests/e2e/data");
        ClientRun::SetUp();
    }

    struct Device {
        std::string dataDir;
        std::uint32_t userId = 0;
    };
    // A new guest, with this much experience, saved on a new device for the client to sign in with.
    Device SignedInDevice(const std::string& handle, std::int64_t exp = 0) {
        Device device;
        if (!API::Instance().IsConnected() && !Connect()) {
            ADD_FAILURE() << "no connection\n" << ServerLog();
            return device;
        }
        const auto guest = CreateGuest(handle);
        if (!guest.contains("userId") || !guest.contains("token")) {
            ADD_FAILURE() << guest.dump();
            return device;
        }
        device.userId = guest["userId"].get<std::uint32_t>();
        if (exp > 0) {
            // A running server keeps a read of its store open between requests: it would not see a
            // write from outside, and its own next write would fail. So the store changes while it
            // is stopped.
            API::Instance().Disconnect(false);
            server.Stop();
            {
                Server::Database db(server.DataDir() + "/vorlo.db");
                db.Run("UPDATE accounts SET exp = ?1 WHERE id = ?2", exp, device.userId);
            }
            if (!server.Start()) ADD_FAILURE() << "the server did not start again\n" << ServerLog();
        }
        device.dataDir = server.DataDir() + "/client/" + handle;
        std::filesystem::create_directories(device.dataDir);
        Platform::Settings::Instance().Set("dataDir",
                                           device.dataDir);  // the secret store keeps one set per folder
        Player saved(device.dataDir + "/savedata.qvd");
        saved.database.online.name = guest.value("name", "");
        saved.database.online.userId = device.userId;
        saved.database.online.token = guest["token"].get<std::string>();
        EXPECT_TRUE(saved.Save());
        return device;
    }

    // A player's public record as the server keeps it.
    nlohmann::json Record(std::uint32_t userId) {
        if (!API::Instance().IsConnected()) {
            if (!Connect()) return {};
            CreateGuest("Scorer");
        }
        const auto loaded = Request("account/load", {{"accountId", userId}});
        if (!loaded || loaded->type != "account/loaded") {
            ADD_FAILURE() << (loaded ? loaded->raw : "no reply");
            return {};
        }
        return loaded->json["data"];
    }

    Testing::ClientRun::Outcome Autoplay(const Device& device, const std::string& mode) {
        auto run = RunClientWith({"--autoplay", mode, "--autoplay-answers", "right", "--autoplay-games", "1"},
                                 mode + "-autoplay", device.dataDir);
        EXPECT_EQ(run.code, 0) << run.output << "\n--- server log ---\n"
                               << ServerLog() << "\n--- client log ---\n"
                               << run.log;
        EXPECT_EQ(run.log.find("Autoplay failed"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Question refused"), std::string::npos) << run.log;
        return run;
    }
};

TEST_F(ShortMatch, EveryLifelineTakesOneFromTheStockAndShowsItsEffectAndATimeOutIsASkip) {
    const auto device = SignedInDevice("Lifeliner");
    ASSERT_NE(device.userId, 0u);
    const std::vector<std::string> written{"round1-asked.jsonl",    "round1-refreshed.jsonl",
                                           "round2-surveyed.jsonl", "round2-reduced.jsonl",
                                           "round2-answered.jsonl", "lifelines-answered.png"};
    for (const auto& file : written) std::filesystem::remove(file);
    const std::string log = RunClient("MatchLifelines.script", device.dataDir);

    // The server's replies carry the stock after each use: one less of the three a new player holds.
    for (const char* stock : {R"("retries":2)", R"("surveys":2)", R"("reduces":2)", R"("skips":2)"})
        EXPECT_NE(log.find(stock), std::string::npos) << stock << "\n" << log;

    // Refresh: another question on the same screen, with the survey out of reach for it.
    const auto asked = ReadQuestion("round1-asked.jsonl");
    const auto refreshed = ReadQuestion("round1-refreshed.jsonl");
    EXPECT_FALSE(asked.question.empty());
    EXPECT_FALSE(refreshed.question.empty());
    EXPECT_NE(refreshed.question, asked.question);
    ASSERT_EQ(refreshed.lifelines.size(), 4u);
    EXPECT_FALSE(refreshed.lifelines.at("Survey"));
    EXPECT_TRUE(refreshed.lifelines.at("Reduce"));
    EXPECT_TRUE(refreshed.lifelines.at("Skip"));

    // The time-out: no answer went out for it (the one answer is round 2's), a skip did, and the
    // server took it.
    std::size_t answers = 0;
    for (auto at = log.find(R"("type":"game/answer","data":{"game")"); at != std::string::npos;
         at = log.find(R"("type":"game/answer","data":{"game")", at + 1))
        ++answers;
    EXPECT_EQ(answers, 1u) << log;
    EXPECT_NE(log.find(R"("type":"game/skip")"), std::string::npos) << log;
    EXPECT_NE(log.find(R"("type":"game/skipped","data":{"score":-250)"), std::string::npos) << log;

    // Survey: a count on every answer, the three bots' answers among them.
    const auto surveyed = ReadQuestion("round2-surveyed.jsonl");
    ASSERT_EQ(surveyed.answers.size(), 4u);
    EXPECT_EQ(surveyed.surveyCounts.size(), surveyed.answers.size());
    int counted = 0;
    for (const auto& [answer, count] : surveyed.surveyCounts) {
        EXPECT_GE(count, 0) << answer;
        counted += count;
    }
    EXPECT_EQ(counted, 3) << "every bot answered before the survey\n" << log;
    EXPECT_FALSE(surveyed.lifelines.at("Survey")) << "a survey once per question";

    // 50 : 50: two answers left, the right one among them; answering is still to come.
    const auto reduced = ReadQuestion("round2-reduced.jsonl");
    EXPECT_EQ(reduced.answers.size(), 2u);
    EXPECT_FALSE(reduced.lifelines.at("Reduce"));
    EXPECT_TRUE(reduced.markedRight.empty());

    // Skip: the right answer is given and marked.
    const auto answered = ReadQuestion("round2-answered.jsonl");
    ASSERT_EQ(answered.markedRight.size(), 1u);
    EXPECT_NE(std::find(reduced.answers.begin(), reduced.answers.end(), answered.markedRight.front()),
              reduced.answers.end())
        << "the answer given is one of the two left";
    EXPECT_NE(log.find(R"("type":"answer/correct")"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists("lifelines-answered.png"));
    // What the script wrote stays for a look when something failed.
    if (!HasFailure())
        for (const auto& file : written) std::filesystem::remove(file);
}

// Level 2 begins at 200 experience: one point short of it, any right answer levels the player up.
TEST_F(ShortMatch, AVersusMatchAnsweredToItsEndLevelsThePlayerUpWithTheLevelsRewards) {
    const auto device = SignedInDevice("Climber", 199);
    ASSERT_NE(device.userId, 0u);
    const auto run = Autoplay(device, "versus");
    EXPECT_NE(run.log.find(R"("type":"answer/correct")"), std::string::npos) << run.log;
    // The server's rewards of level 2, shown one by one on the level-up window.
    EXPECT_NE(run.log.find(R"("rewards":{"gems":10,"logic":100,"tickets":1,"skips":1,"surveys":1,)"
                           R"("reduces":1,"retries":1})"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("Leveled Up!"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Rewards: 7"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Autoplay tapped LevelUp/Panel/Close"), std::string::npos) << run.log;
    EXPECT_NE(run.output.find("autoplay match 1: mode versus, rounds "), std::string::npos) << run.output;

    const auto record = Record(device.userId);
    EXPECT_EQ(record.value("games", -1), 1) << record.dump();
    EXPECT_GT(record.value("exp", 0), 199) << record.dump();
}

TEST_F(ShortMatch, ACategoryMatchIsAnsweredToItsEndAndCounted) {
    const auto device = SignedInDevice("Sorter");
    ASSERT_NE(device.userId, 0u);
    const auto run = Autoplay(device, "category");
    EXPECT_NE(run.log.find(R"("type":"matchmaking/queue","data":{"mode":4,"category":)"), std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find(", Mode: Category"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(R"("type":"answer/correct")"), std::string::npos) << run.log;
    EXPECT_NE(run.output.find("autoplay match 1: mode category, rounds "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("rounds 0,"), std::string::npos) << "the player answered\n" << run.output;
    EXPECT_EQ(Record(device.userId).value("games", -1), 1);
}

}  // namespace
