// The main menu and the options screen end to end: the real client, headless as a phone, against a
// real development server: the balances of "account/load" and the avatar on screen, the daily question
// answered and its reward on both sides, volumes that outlive a restart, and logout to the start screen.
#include "e2e/PhoneRun.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sstream>

namespace {

constexpr const char* Balances = "MainMenu/Body/Stack/Balances";
constexpr const char* Daily = "MainMenu/Body/Stack/Daily";

std::string Line(const std::string& command, const std::string& path, const std::string& rest = "") {
    return command + " " + path + (rest.empty() ? "" : " " + rest);
}

// The rectangle (reference pixels, y up) of the node whose path ends with `suffix` in a dump.
std::optional<std::array<double, 4>> RectOf(const std::string& dump, const std::string& suffix) {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const auto node = nlohmann::json::parse(line, nullptr, false);
        if (node.is_discarded()) continue;
        const std::string path = node.value("path", "");
        if (path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return std::array<double, 4>{node["rect"][0], node["rect"][1], node["rect"][2], node["rect"][3]};
    }
    return std::nullopt;
}

}  // namespace

class MainMenuEndToEnd : public Testing::PhoneRun {
  protected:
    // Signs the fixture's connection in as the stored account again (the client's run moved it away).
    void SignInAgain(const nlohmann::json& guest) {
        API::Instance().Disconnect(false);
        ASSERT_TRUE(Connect());
        auto reply = Request("account/auth", {{"userId", guest["userId"]}, {"token", guest["token"]}});
        ASSERT_TRUE(reply && !reply->isError) << (reply ? reply->raw : "");
    }
    nlohmann::json Load(const nlohmann::json& guest) {
        auto reply = Request("account/load", {{"accountId", guest["userId"]}});
        return reply ? reply->json.value("data", nlohmann::json::object()) : nlohmann::json::object();
    }
};

TEST_F(MainMenuEndToEnd, TheMenuShowsTheBalancesTheServerLoadsAndTheAvatar) {
    const auto guest = StoreGuest("Kestrel");
    for (const char* code : {"FIRSTFIVE", "WELCOME"}) {  // 250 gems, 500 logic, 10 tickets in all
        auto redeemed = Request("code/redeem", {{"code", code}});
        ASSERT_TRUE(redeemed && !redeemed->isError) << (redeemed ? redeemed->raw : "");
    }
    API::Instance().Disconnect(false);

    const std::string dump = Home() + "/menu.dump";
    RunScript("balances", {"timeout 30", "wait-window MainMenu",
                           Line("expect-text", "MainMenu/TopBar/UserName", "Kestrel"),
                           Line("expect-text", std::string(Balances) + "/Gems/Count", "250"),
                           Line("expect-text", std::string(Balances) + "/Logic/Count", "500"),
                           Line("expect-text", std::string(Balances) + "/Tickets/Count", "10"),
                           Line("expect-text", std::string(Balances) + "/Refill/Clock", "Max Tickets!"),
                           Line("expect-text", std::string(Balances) + "/Boosters/Reduce/Text", "3"),
                           "expect-log width: 128, height: 128", "expect-hidden Loading", "wait 0.25",
                           "screenshot menu", "dump " + dump});

    // The avatar is drawn: the middle of its circle is neither the empty circle's colour, nor the ring's
    // under it, nor the panel's.
    const auto rect = RectOf(Testing::ReadWholeFile(dump), "MainMenu/TopBar/AvatarRing/Avatar");
    ASSERT_TRUE(rect) << "no avatar in the dump";
    SDL_Surface* loaded = IMG_Load((Shots() + "/menu.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    const double scale = shot->w / 1080.0;  // the phone scene is 1080 reference pixels wide
    const int x = static_cast<int>(((*rect)[0] + (*rect)[2] / 2) * scale);
    const int y = shot->h - static_cast<int>(((*rect)[1] + (*rect)[3] / 2) * scale);
    const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
    const auto near = [p](int r, int g, int b) {
        return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 24;
    };
    EXPECT_FALSE(near(0x3A, 0x38, 0x80)) << "the empty circle shows";
    EXPECT_FALSE(near(0xFF, 0xB2, 0x3F)) << "only the ring under the avatar shows";
    EXPECT_FALSE(near(0x22, 0x20, 0x5A) || near(0x14, 0x12, 0x3A)) << "nothing is drawn there";
    SDL_FreeSurface(shot);
}

TEST_F(MainMenuEndToEnd, TheDailyQuestionAnsweredRightPaysItsReward) {
    const auto guest = StoreGuest("Heron");
    auto daily = Request("question/daily");
    ASSERT_TRUE(daily && !daily->isError);
    const auto data = daily->json["data"];
    ASSERT_TRUE(data.contains("answers")) << data.dump();
    std::string right;
    for (const auto& answer : data["answers"]) {
        if (answer.value("correct", 0) != 0) right = answer.value("content_en", "");
    }
    ASSERT_FALSE(right.empty());
    const std::string topic = data["topic"].value("title_en", "");
    API::Instance().Disconnect(false);

    RunScript(
        "daily",
        {"timeout 40", "wait-window MainMenu", Line("expect-text", std::string(Daily) + "/Topic", topic),
         Line("click", Daily), "wait-window BattleQuestion", "click-text " + right, "wait-text Correct!",
         "click-text Continue", "wait-text Daily Reward", "click-text Collect", "wait-window MainMenu",
         Line("expect-text", std::string(Balances) + "/Gems/Count", "125"),
         Line("expect-visible", std::string(Daily) + "/Answered")});

    SignInAgain(guest);
    EXPECT_EQ(Load(guest).value("gems", 0), 125) << "the server credited the reward once";
    auto again = Request("question/daily");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->json["data"].value("answered", false));
}

TEST_F(MainMenuEndToEnd, VolumesChangedInOptionsOutliveARestart) {
    StoreGuest("Wren");
    API::Instance().Disconnect(false);
    const std::vector<std::string> open = {"timeout 30", "wait-window MainMenu",
                                           "click MainMenu/TopBar/Settings", "wait-window Options"};
    auto lines = open;
    // A tap lands in the middle of a slider: half volume.
    for (const char* line : {"click Options/Panel/Music", "click Options/Panel/Sound",
                             "click Options/Panel/Back", "wait-window MainMenu"})
        lines.push_back(line);
    RunScript("volumes", lines);
    const auto saved = nlohmann::json::parse(Testing::ReadWholeFile(DataDir() + "/savedata.qvd"));
    EXPECT_DOUBLE_EQ(saved.value("musicVolume", 0.0), 0.5);
    EXPECT_DOUBLE_EQ(saved.value("soundVolume", 0.0), 0.5);

    // After a restart the sliders stand where they were left: each handle in the middle of its slider.
    const std::string dump = Home() + "/options.dump";
    lines = open;
    lines.push_back("dump " + dump);
    RunScript("restart", lines);
    const std::string shown = Testing::ReadWholeFile(dump);
    for (const char* slider : {"Options/Panel/Music", "Options/Panel/Sound"}) {
        const auto track = RectOf(shown, slider);
        const auto handle = RectOf(shown, std::string(slider) + "/Handle");
        ASSERT_TRUE(track && handle) << slider;
        EXPECT_NEAR((*handle)[0] + (*handle)[2] / 2, (*track)[0] + (*track)[2] / 2, 1.0) << slider;
    }
    EXPECT_DOUBLE_EQ(nlohmann::json::parse(Testing::ReadWholeFile(DataDir() + "/savedata.qvd")).value("musicVolume", 0.0),
                     0.5);
}

TEST_F(MainMenuEndToEnd, LogoutReturnsToTheStartScreenSignedOut) {
    StoreGuest("Finch");
    API::Instance().Disconnect(false);
    const std::string log =
        RunScript("logout", {"timeout 30", "wait-window MainMenu", "click MainMenu/TopBar/Settings",
                             "wait-window Options", "click Options/Panel/Logout", "wait-window Start",
                             "expect-hidden MainMenu"});
    EXPECT_NE(log.find("account/logout"), std::string::npos);
    const auto saved = nlohmann::json::parse(Testing::ReadWholeFile(DataDir() + "/savedata.qvd"));
    EXPECT_EQ(saved["online"].value("userId", 1u), 0u);
}
