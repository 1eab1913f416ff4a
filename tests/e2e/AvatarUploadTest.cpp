// The avatar upload end to end: two real clients in turn, headless as phones, against a real
// development server. Kestrel (level 5, her experience set in the server's store) picks a file that is
// no picture, is told so and nothing is sent; then she picks a PNG file, which is scaled, encoded and
// uploaded and shows on her profile at once. Wren, her friend, then sees it on her row of "Friends".
#include "integration/ServerLinkFixture.h"
#include "persist/Player.h"
#include "platform/core/Settings.h"
#include "platform/storage/KeyringSecretStore.h"
#include "support/Spawn.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

struct Account {
    std::string handle;
    std::int64_t userId = 0;
    std::string token;
    std::string dataDir;
};

// The avatar's colour: far from every colour of the theme.
constexpr Uint8 Teal[] = {0x1E, 0xC8, 0xA0};

// The rectangle (reference pixels, y up) of the first node in a dump whose path holds `within` and
// ends with `suffix`.
std::optional<std::array<double, 4>> RectOf(const std::string& dump, const std::string& suffix,
                                            const std::string& within = "") {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const auto node = nlohmann::json::parse(line, nullptr, false);
        if (node.is_discarded()) continue;
        const std::string path = node.value("path", "");
        if (path.find(within) != std::string::npos && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return std::array<double, 4>{node["rect"][0], node["rect"][1], node["rect"][2], node["rect"][3]};
    }
    return std::nullopt;
}

// The colour at the middle of that node in a phone screenshot (1080 reference pixels wide).
std::optional<std::array<int, 3>> MiddleColour(const std::string& shotFile,
                                               const std::array<double, 4>& rect) {
    SDL_Surface* loaded = IMG_Load(shotFile.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!shot) return std::nullopt;
    const double scale = shot->w / 1080.0;
    const int x = static_cast<int>((rect[0] + rect[2] / 2) * scale);
    const int y = shot->h - static_cast<int>((rect[1] + rect[3] / 2) * scale);
    const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
    std::array<int, 3> colour{p[0], p[1], p[2]};
    SDL_FreeSurface(shot);
    return colour;
}

bool NearTeal(const std::array<int, 3>& c) {
    return std::abs(c[0] - Teal[0]) + std::abs(c[1] - Teal[1]) + std::abs(c[2] - Teal[2]) < 24;
}

}  // namespace

class AvatarUploadEndToEnd : public Testing::ServerLinkFixture {
  protected:
    std::string Home() const { return server.DataDir() + "/clients"; }

    // A new guest, left signed in on the fixture's connection; stored as a data folder's account.
    Account MakeAccount(const std::string& handle) {
        if (!API::Instance().IsConnected()) {
            EXPECT_TRUE(Connect());
        }
        const auto guest = CreateGuest(handle);
        Account account;
        if (!guest.contains("userId") || !guest.contains("token")) return account;
        account.handle = guest.value("name", handle);
        account.userId = guest["userId"].get<std::int64_t>();
        account.token = guest["token"].get<std::string>();
        account.dataDir = Home() + "/" + handle;
        std::filesystem::create_directories(account.dataDir);
        Platform::Settings::Instance().Set("dataDir", account.dataDir);  // one secret set per folder
        Platform::SecretStore::SetInstance(std::make_shared<Platform::KeyringSecretStore>(
            account.dataDir, account.dataDir + "/" + Platform::KeyringSecretStore::fallbackFileName));
        Player saved(account.dataDir + "/savedata.qvd");
        saved.database.online.name = account.handle;
        saved.database.online.userId = static_cast<std::uint32_t>(account.userId);
        saved.database.online.token = account.token;
        EXPECT_TRUE(saved.Save());
        Platform::SecretStore::SetInstance(nullptr);
        return account;
    }

    void SignIn(const Account& account) {
        API::Instance().Disconnect(false);
        ASSERT_TRUE(Connect());
        auto auth = Request("account/auth", {{"userId", account.userId}, {"token", account.token}});
        ASSERT_TRUE(auth && !auth->isError) << (auth ? auth->raw : "");
    }

    // Runs the store's statement on a connection of the test's own; the server reads every account
    // from the store, so the change holds from its next request on.
    void Store(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((server.DataDir() + "/vorlo.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string why = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(result, SQLITE_OK) << why;
    }

    // Runs a client of that account on the script's lines as a 1080 × 2340 phone; its log.
    std::string Run(const Account& account, const std::string& name, const std::vector<std::string>& lines) {
        const std::string dir = Home() + "/" + name;
        std::filesystem::create_directories(dir);
        const std::string script = dir + "/run.script";
        {
            std::ofstream out(script);
            for (const auto& line : lines) out << line << "\n";
        }
        const std::string log = dir + "/client.log", output = dir + "/client.out";
        const int code = Testing::RunToExit({VORLO_CLIENT_BINARY, "--headless",
                                             "--script",          script,
                                             "--server",          server.Uri(),
                                             "--ca-file",         server.CaFile(),
                                             "--data-dir",        account.dataDir,
                                             "--image-port",      std::to_string(server.ImagePort()),
                                             "--splash-wait",     "1",
                                             "--device",          "android",
                                             "--screen",          "1080x2340",
                                             "--screenshot",      dir,
                                             "--log-file",        log},
                                            output, std::chrono::seconds(60));
        const std::string clientLog = Testing::ReadWholeFile(log);
        EXPECT_EQ(code, 0) << Testing::ReadWholeFile(output) << "\n--- client log ---\n" << clientLog;
        EXPECT_NE(clientLog.find("Script passed"), std::string::npos) << clientLog;
        return clientLog;
    }
};

TEST_F(AvatarUploadEndToEnd, AnAvatarUploadedFromAPngFileShowsOnTheFriendsRow) {
    const auto wren = MakeAccount("Wren");
    const auto kestrel = MakeAccount("Kestrel");
    ASSERT_NE(wren.userId, 0);
    ASSERT_NE(kestrel.userId, 0);
    // Asking each other makes the two friends.
    auto asked = Request("friend/add/id", {{"userId", wren.userId}});
    ASSERT_TRUE(asked && !asked->isError) << (asked ? asked->raw : "");
    SignIn(wren);
    auto back = Request("friend/add/id", {{"userId", kestrel.userId}});
    ASSERT_TRUE(back && back->json["data"].value("accepted", false)) << (back ? back->raw : "");
    API::Instance().Disconnect(false);
    Store("UPDATE accounts SET exp = 1400 WHERE id = " + std::to_string(kestrel.userId));
    SignIn(kestrel);
    auto loaded = Request("account/load", {{"accountId", kestrel.userId}});
    ASSERT_TRUE(loaded && loaded->json["data"].value("exp", 0) == 1400) << (loaded ? loaded->raw : "");
    API::Instance().Disconnect(false);

    // A wide picture: the avatar is its middle square.
    const std::string png = Home() + "/teal.png";
    {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(picture, nullptr);
        SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, Teal[0], Teal[1], Teal[2], 0xFF));
        ASSERT_EQ(IMG_SavePNG(picture, png.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(picture);
    }
    const std::string notPicture = Home() + "/notes.png";
    std::ofstream(notPicture) << "shopping: eggs, milk, bread\n";

    const std::string ownDump = Home() + "/own.dump";
    const auto ownLog = Run(kestrel, "kestrel",
                            {"timeout 30",
                             "wait-window MainMenu",
                             "expect-hidden Loading",
                             "click MainMenu/Nav/Profile",
                             "wait-window Profile",
                             "wait-text Change Avatar",
                             "click-text Change Avatar",
                             "wait-window PickPicture",
                             "pick-file " + notPicture,
                             "wait-text That file is not a picture. Please choose a PNG or JPEG image.",
                             "click-text Ok",
                             "expect-hidden Message",
                             "click-text Change Avatar",
                             "wait-window PickPicture",
                             "pick-file " + png,
                             "expect-log Avatar uploaded",
                             "expect-hidden Profile/Panel/Avatar/Uploading",
                             "expect-hidden PickPicture",
                             "wait 0.25",
                             "screenshot own",
                             "dump " + ownDump});
    EXPECT_NE(ownLog.find("Avatar prepared from 300x200: 200x200"), std::string::npos) << ownLog;
    // Only the picture reached the server.
    EXPECT_EQ(Testing::ReadWholeFile(server.LogPath()).find("unreadable avatar"), std::string::npos);
    EXPECT_NE(ServerLog().find("Player " + std::to_string(kestrel.userId) + " uploaded an avatar of 200x200"),
              std::string::npos)
        << ServerLog();
    const auto own = RectOf(Testing::ReadWholeFile(ownDump), "Profile/Panel/Avatar");
    ASSERT_TRUE(own) << "no avatar on the profile";
    const auto ownColour = MiddleColour(Home() + "/kestrel/own.png", *own);
    ASSERT_TRUE(ownColour);
    EXPECT_TRUE(NearTeal(*ownColour))
        << "the profile shows " << (*ownColour)[0] << "," << (*ownColour)[1] << "," << (*ownColour)[2];

    // Players' records say when their avatar last changed, so clients that keep the old one know.
    SignIn(wren);
    auto seen = Request("account/load", {{"accountId", kestrel.userId}});
    ASSERT_TRUE(seen && !seen->isError);
    EXPECT_GT(seen->json["data"].value("avatarVersion", std::int64_t{0}), 0) << seen->raw;
    auto wrens = Request("account/load", {{"accountId", wren.userId}});
    ASSERT_TRUE(wrens && !wrens->isError);
    EXPECT_EQ(wrens->json["data"].value("avatarVersion", std::int64_t{-1}), 0) << wrens->raw;
    API::Instance().Disconnect(false);

    const std::string rowDump = Home() + "/row.dump";
    const auto rowLog =
        Run(wren, "wren",
            {"timeout 30", "wait-window MainMenu", "expect-hidden Loading", "click MainMenu/Nav/Friends",
             "wait-window Friends", "wait-text Kestrel", "expect-log width: 200, height: 200", "wait 0.25",
             "screenshot friends", "dump " + rowDump});
    const auto row = RectOf(Testing::ReadWholeFile(rowDump), "/Avatar", "Friends/Panel/FriendList/");
    ASSERT_TRUE(row) << "no friend row avatar in the dump";
    const auto rowColour = MiddleColour(Home() + "/wren/friends.png", *row);
    ASSERT_TRUE(rowColour);
    EXPECT_TRUE(NearTeal(*rowColour))
        << "the row shows " << (*rowColour)[0] << "," << (*rowColour)[1] << "," << (*rowColour)[2];
}
