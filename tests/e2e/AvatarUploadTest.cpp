// The avatar upload end to end: two real clients at once, headless as phones, against a real
// development server. Kestrel (level 5, her experience set in the server's store) picks a file that is
// no picture, is told so and nothing is sent; then she picks a PNG file, which is cropped, scaled,
// encoded and uploaded and shows on her profile at once. Once the server holds it, Wren, her friend,
// opens "Friends" and sees it on her row.
#include "e2e/ServerStore.h"
#include "e2e/TwoClients.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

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

class AvatarUploadEndToEnd : public Testing::TwoClients {
  protected:
    void Store(const std::string& sql) { ASSERT_EQ(Testing::WriteServerStore(server.DataDir(), sql), ""); }
};

TEST_F(AvatarUploadEndToEnd, AnAvatarUploadedFromAPngFileShowsOnTheFriendsRow) {
    const auto kestrel = MakeAccount("Kestrel");
    const auto wren = MakeAccount("Wren");
    ASSERT_NE(kestrel.userId, 0);
    ASSERT_NE(wren.userId, 0);
    Befriend(kestrel, wren);
    Store("UPDATE accounts SET exp = 1400 WHERE id = " + std::to_string(kestrel.userId));
    SignInAs(kestrel);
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

    const std::string ownDump = Home() + "/own.dump", rowDump = Home() + "/row.dump";
    std::vector<std::string> upload = {
        "timeout 30",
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
        "expect-hidden Profile/Panel/Avatar/Uploading"};
    std::vector<std::string> look = {"timeout 30", "wait-window MainMenu", "expect-hidden Loading"};
    for (auto* lines : {&upload, &look}) {
        const auto wait = Await("avatar-stored");
        lines->insert(lines->end(), wait.begin(), wait.end());
    }
    upload.insert(upload.end(), {"expect-hidden Message", "expect-hidden PickPicture", "wait 0.25",
                                 "screenshot own", "dump " + ownDump});
    look.insert(look.end(), {"expect-hidden Message", "click MainMenu/Nav/Friends", "wait-window Friends",
                             "wait-text Kestrel", "expect-log width: 200, height: 200", "wait 0.25",
                             "screenshot friends", "dump " + rowDump});
    const auto [own, row] = RunBoth({kestrel, "kestrel", upload, {}}, {wren, "wren", look, {}}, [&] {
        ASSERT_TRUE(WaitForStore("SELECT COUNT(*) FROM avatars"));
        Signal("avatar-stored");
    });
    EXPECT_NE(own.log.find("Avatar prepared from 300x200: 200x200"), std::string::npos) << own.log;
    // Only the picture reached the server.
    EXPECT_EQ(ServerLog().find("unreadable avatar"), std::string::npos);
    EXPECT_NE(ServerLog().find("Player " + std::to_string(kestrel.userId) + " uploaded an avatar of 200x200"),
              std::string::npos)
        << ServerLog();
    EXPECT_EQ(StoreValue("SELECT COUNT(*) FROM avatars"), 1);

    const auto ownRect = RectOf(Testing::ReadWholeFile(ownDump), "Profile/Panel/Avatar");
    ASSERT_TRUE(ownRect) << "no avatar on the profile";
    const auto ownColour = MiddleColour(Home() + "/kestrel/shots/own.png", *ownRect);
    ASSERT_TRUE(ownColour);
    EXPECT_TRUE(NearTeal(*ownColour))
        << "the profile shows " << (*ownColour)[0] << "," << (*ownColour)[1] << "," << (*ownColour)[2];
    const auto rowRect = RectOf(Testing::ReadWholeFile(rowDump), "/Avatar", "Friends/Panel/FriendList/");
    ASSERT_TRUE(rowRect) << "no friend row avatar in the dump";
    const auto rowColour = MiddleColour(Home() + "/wren/shots/friends.png", *rowRect);
    ASSERT_TRUE(rowColour);
    EXPECT_TRUE(NearTeal(*rowColour))
        << "the row shows " << (*rowColour)[0] << "," << (*rowColour)[1] << "," << (*rowColour)[2];

    // Players' records say when their avatar last changed, so clients that keep the old one know.
    SignInAs(wren);
    auto seen = Request("account/load", {{"accountId", kestrel.userId}});
    ASSERT_TRUE(seen && !seen->isError);
    EXPECT_GT(seen->json["data"].value("avatarVersion", std::int64_t{0}), 0) << seen->raw;
    auto wrens = Request("account/load", {{"accountId", wren.userId}});
    ASSERT_TRUE(wrens && !wrens->isError);
    EXPECT_EQ(wrens->json["data"].value("avatarVersion", std::int64_t{-1}), 0) << wrens->raw;
}
