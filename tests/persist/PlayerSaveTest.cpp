// Tests of the player's save file across starts: defaults, member order, sign-in and sign-out, and
// the account token kept in the secret store instead of the file.
#include "persist/Player.h"
#include "persist/SaveFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using Platform::LogLevel;

// Checks what Player writes to savedata.qvd and what it reads back, often by saving with one
// holder and loading with a second that stands in for a restart. Results are read from three
// places: the holder's own fields, the raw file, and the secret store's entries, where the account
// token belongs. Tests that go through Player::Instance() prepare the file and the store before
// that call, because they expect the record to be loaded when it returns. The others build a local
// Player and call Load or Save themselves.
class PlayerSave : public Testing::SaveFixture {};

// Refuses every write, like a locked keyring with a read-only data folder behind it.
class RefusingStore : public Platform::MemorySecretStore {
  public:
    // Reports failure and keeps nothing; everything else is inherited, so the store reads as
    // empty.
    bool Set(const std::string&, const std::string&) override { return false; }
};

// Compared as whole text, so the indent, the member order, 1.0 rather than 1, and the final
// newline all count. A new member in the record needs a line here, at its place in the order.
const char* const defaultFile = R"({
    "values": [],
    "localeId": 0,
    "musicVolume": 1.0,
    "soundVolume": 1.0,
    "reduceMotion": false,
    "reduceMotionChosen": false,
    "online": {
        "name": "",
        "userId": 0,
        "token": ""
    }
}
)";

TEST_F(PlayerSave, FirstStartWritesTheDefaultsInMemberOrder) {
    Testing::LogCapture log;
    Player& player = Player::Instance();

    EXPECT_EQ(player.setPath, SavePath());
    EXPECT_EQ(FileText(), defaultFile);
    EXPECT_FALSE(player.database.online.loggedIn());
    EXPECT_EQ(player.database.musicVolume, 1.0f);
    // Both messages are expected from the one Instance() call: with no file to read, loading also
    // writes the defaults. The log capture has to exist before that call.
    EXPECT_TRUE(log.Has(LogLevel::Info, "Loading SaveData... (" + SavePath() + ")"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Saving SaveData... (" + SavePath() + ")"));
    // Reaching the holder through the base template must give the same object, or two holders
    // could overwrite each other's saves.
    EXPECT_EQ(&Quarvel::SaveData::SaveData<PlayerDatabase>::Instance(), &player)
        << "one holder owns the file";
}

TEST_F(PlayerSave, AFileFromBeforeReducedMotionKeepsItsValuesAndReadsItOff) {
    // The text leaves out both reduced-motion members. 0.5 and 0.25 are exact in binary, so the
    // float comparisons below need no tolerance.
    WriteFile(R"({"values": [], "localeId": 0, "musicVolume": 0.5, "soundVolume": 0.25,
                  "online": {"name": "", "userId": 0, "token": ""}})");
    Player player;
    player.Load();
    EXPECT_EQ(player.database.musicVolume, 0.5f);
    EXPECT_EQ(player.database.soundVolume, 0.25f);
    EXPECT_FALSE(player.database.reduceMotion);
}

TEST_F(PlayerSave, WhetherThePlayerSetReducedMotionComesBackAndOlderFilesReadSensibly) {
    // A mark in the file is taken as it stands. Without one it follows reduceMotion: true reads as
    // chosen, while false or absent reads as not chosen.
    const struct {
        const char* motion;  // the members as the file has them
        bool reduce, chosen;
    } cases[] = {
        {"", false, false},                        // from before the switch: the desktop decides
        {R"("reduceMotion": true,)", true, true},  // from before the mark: only the player turned it on
        {R"("reduceMotion": false,)", false, false},
        {R"("reduceMotion": false, "reduceMotionChosen": true,)", false, true},  // the player turned it off
        {R"("reduceMotion": true, "reduceMotionChosen": false,)", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion);
        // Each non-empty fragment brings its own trailing comma, so the empty one still leaves
        // valid JSON.
        WriteFile(std::string(R"({"values": [], "localeId": 0, "musicVolume": 1, "soundVolume": 1, )") +
                  c.motion + R"( "online": {"name": "", "userId": 0, "token": ""}})");
        Player player;
        player.Load();
        EXPECT_EQ(player.database.reduceMotion, c.reduce);
        EXPECT_EQ(player.database.reduceMotionChosen, c.chosen);
        ASSERT_TRUE(player.Save());
        // The mark is written out even where it was inferred, so the next load finds it in the
        // file.
        EXPECT_EQ(FileJson()["reduceMotionChosen"].get<bool>(), c.chosen);
    }
}

TEST_F(PlayerSave, SignedInAccountComesBackWithTheTokenOnlyInTheStore) {
    Testing::LogCapture log;
    {
        Player first;
        first.Load();
        first.database.online = OnlineAccount{"Ann", 42, "tok-ann-1"};
        first.database.musicVolume = 0.7f;
        first.database.reduceMotion = true;
        ASSERT_TRUE(first.Save());
    }
    auto file = FileJson();
    EXPECT_EQ(file["online"]["token"], "");
    EXPECT_EQ(file["online"]["userId"], 42);
    // 0.7f widened to double would print as 0.699999988079071, so this checks that floats are
    // written in their short form.
    EXPECT_EQ(file["musicVolume"].dump(), "0.7");
    // Searches the whole text, so the token cannot have slipped in under another member either.
    EXPECT_EQ(FileText().find("tok-ann-1"), std::string::npos);
    EXPECT_EQ(secrets->Entries().at(Player::tokenKey), "tok-ann-1");

    Player restarted;
    restarted.Load();
    EXPECT_TRUE(restarted.database.online.loggedIn());
    // The file holds an empty token, so this value can only have come from the store.
    EXPECT_EQ(restarted.database.online.token, "tok-ann-1");
    EXPECT_EQ(restarted.database.online.name, "Ann");
    EXPECT_EQ(restarted.database.musicVolume, 0.7f);
    EXPECT_TRUE(restarted.database.reduceMotion);
    EXPECT_FALSE(log.Mentions("tok-ann-1"));
}

TEST_F(PlayerSave, LogoutThenRestartIsSignedOutWithTheStoreEmpty) {
    // The options screen clears the account; replacing it by hand must forget the token just as well.
    const struct {
        const char* name;
        void (*signOut)(Player&);
    } ways[] = {
        {"ClearAccount", [](Player& p) { p.ClearAccount(); }},
        {"new account", [](Player& p) { p.database.online = OnlineAccount{}; }},
    };
    // Both ways share one folder and one store; the second round starts from the signed-out state
    // the first one left.
    for (const auto& way : ways) {
        {
            Player player;
            player.Load();
            player.database.online = OnlineAccount{"Ann", 42, "tok-ann-1"};
            // Saved while signed in first, so that the store really holds a token for the sign-out
            // to remove.
            ASSERT_TRUE(player.Save());
            way.signOut(player);
            ASSERT_TRUE(player.Save());
        }
        // The entry itself must be gone; an empty string kept under the key would fail here.
        EXPECT_TRUE(secrets->Entries().empty()) << way.name;
        auto online = FileJson()["online"];
        // ordered_json compares members in order, so this checks their sequence as well as their
        // values.
        EXPECT_EQ(online, nlohmann::ordered_json::parse(R"({"name": "", "userId": 0, "token": ""})"))
            << way.name;
        Player restarted;
        restarted.Load();
        EXPECT_FALSE(restarted.database.online.loggedIn()) << way.name;
        EXPECT_EQ(restarted.database.online.token, "") << way.name;
    }
}

TEST_F(PlayerSave, ClearTextTokenIsMovedIntoTheStoreAndTheFileRewrittenAtOnce) {
    WriteFile(R"({"values": [], "localeId": 0, "musicVolume": 0.5, "soundVolume": 1,
                  "online": {"name": "Bo", "userId": 7, "token": "clear-tok"}})");
    Testing::LogCapture log;
    Player& player = Player::Instance();

    EXPECT_TRUE(player.database.online.loggedIn());
    EXPECT_EQ(player.database.online.token, "clear-tok");
    // No Save is called in this test: loading alone moves the token and blanks it in the file.
    EXPECT_EQ(secrets->Entries().at(Player::tokenKey), "clear-tok");
    auto file = FileJson();
    EXPECT_EQ(file["online"]["token"], "");
    EXPECT_EQ(file["online"]["userId"], 7);
    EXPECT_EQ(file["musicVolume"], 0.5);
    EXPECT_TRUE(log.Has(LogLevel::Warning, "in the clear"));
    EXPECT_FALSE(log.Mentions("clear-tok"));
}

TEST_F(PlayerSave, ClearTextTokenStaysInTheFileWhenTheStoreRefusesIt) {
    // Replaces the store that SetUp installed; TearDown clears the instance again.
    Platform::SecretStore::SetInstance(std::make_shared<RefusingStore>());
    const std::string text = R"({"online": {"name": "Bo", "userId": 7, "token": "clear-tok"}})";
    WriteFile(text);
    Testing::LogCapture log;
    Player& player = Player::Instance();

    EXPECT_TRUE(player.database.online.loggedIn());
    // The text has just one member and no indent, so any rewrite would change it. Equality shows
    // that loading left the file alone.
    EXPECT_EQ(FileText(), text) << "the sign-in must not be lost";
    EXPECT_TRUE(log.Has(LogLevel::Error, "secret store"));
    // An explicit Save differs from loading: it still writes the file, with the token blanked, and
    // returns false because the store refused the token.
    EXPECT_FALSE(player.Save()) << "a token that could not be kept is a failed save";
    EXPECT_EQ(FileJson()["online"]["token"], "");
}

TEST_F(PlayerSave, SaveIntoAMissingFolderFailsAndSaysSo) {
    // The folder "gone" does not exist and Save is expected not to create it.
    Player player(folder.File("gone/savedata.qvd"));
    Testing::LogCapture log;
    EXPECT_FALSE(player.Save());
    EXPECT_TRUE(log.Has(LogLevel::Error, "gone/savedata.qvd"));
}

}  // namespace
