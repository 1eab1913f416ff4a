// Tests of the generic record holder: the key/value setters, whole-file saves, and reading files
// that are broken, old or mistyped.
#include "persist/Player.h"
#include "persist/SaveDataJson.h"
#include "persist/SaveFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>

namespace {

using Platform::LogLevel;
using Quarvel::SaveData::SaveDataValue;

// Drives the holder's setters, Save and Load against real files, with Player as the concrete
// record. A test usually gets its holder from Loaded(), changes values or prepares a file first,
// and then compares memory, the file's JSON and sometimes a second Player loaded from the same
// path. Two kinds of bad input are kept apart: a file that cannot be read as a JSON object is
// moved aside and replaced by defaults, while a readable one keeps its good members and gets
// new-record values for the rest. The date and time text used in entries is tested on its own at
// the end.
class SaveDataHolder : public Testing::SaveFixture {
  protected:
    // A loaded holder of the player's record in the fixture's folder (made after SetUp chose it).
    Player& Loaded() {
        // Calling this again destroys the earlier holder, so references from a previous call
        // dangle.
        player.emplace();
        player->Load();
        return *player;
    }
    // Empty at first because gtest constructs the fixture's members before SetUp runs, when
    // dataDir does not yet point at the test's folder.
    std::optional<Player> player;
};

TEST_F(SaveDataHolder, SettersShareOneEntryPerKeyAndAppendNewKeys) {
    Player& p = Loaded();
    const SaveDataValue::DateTime when{std::chrono::milliseconds(1'767'225'600'123)};
    p.SetString("a", "text", false);
    p.SetNumber("b", 5, false);
    // The largest 64-bit value, 18446744073709551615, does not fit a double exactly, so it comes
    // back intact only if it is written and parsed as an integer.
    p.SetNumber("a", std::numeric_limits<std::uint64_t>::max(), false);
    p.SetBoolean("a", true, false);
    p.SetFloat("a", 0.25f, false);
    p.SetDateTime("a", when, false);

    // Five setters hit "a" and one hit "b". Each fills its own field of the entry and leaves the
    // others, so "a" ends up holding all five values.
    ASSERT_EQ(p.database.values.size(), 2u);
    EXPECT_EQ(p.database.values[0].key, "a");
    EXPECT_EQ(p.database.values[1].key, "b");
    auto a = p.GetValue("a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->s, "text");
    EXPECT_EQ(a->n, std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(a->b);
    EXPECT_EQ(a->f, 0.25f);
    EXPECT_EQ(a->dt, when);
    EXPECT_EQ(p.GetValue("b")->s, "") << "other fields of a new entry are zero";
    EXPECT_FALSE(p.HasValue("A")) << "keys are case-sensitive";
    EXPECT_FALSE(p.GetValue("missing").has_value());

    ASSERT_TRUE(p.Save());
    // Compares text, so the order of an entry's members is checked too. 1,767,225,600,123 ms after
    // the epoch is the .123 second shown in dt.
    EXPECT_EQ(
        FileJson()["values"][0].dump(),
        R"({"key":"a","s":"text","b":true,"n":18446744073709551615,"f":0.25,"dt":"2026-01-01T00:00:00.123Z"})");
    Player restarted;
    restarted.Load();
    ASSERT_EQ(restarted.database.values.size(), 2u);
    EXPECT_EQ(restarted.GetValue("a")->n, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(restarted.GetValue("a")->dt, when);
}

TEST_F(SaveDataHolder, DuplicateKeysActOnTheFirst) {
    WriteFile(R"({"values": [{"key": "k", "s": "first"}, {"key": "k", "s": "second"}]})");
    Player& p = Loaded();
    EXPECT_EQ(p.GetValue("k")->s, "first");
    p.SetString("k", "changed", true);

    // The second "k" is neither merged nor dropped; saving writes it back unchanged.
    auto values = FileJson()["values"];
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]["s"], "changed");
    EXPECT_EQ(values[1]["s"], "second");
}

TEST_F(SaveDataHolder, SaveFlagDecidesWhetherTheFileIsWritten) {
    Player& p = Loaded();
    const std::string before = FileText();
    p.SetString("k", "memory only", false);
    EXPECT_EQ(FileText(), before);
    p.SetBoolean("k", true, true);
    // A save writes the whole record, so the string set earlier without saving reaches the file
    // along with the boolean.
    EXPECT_EQ(FileJson()["values"][0]["s"], "memory only");
    EXPECT_EQ(FileJson()["values"][0]["b"], true);
}

TEST_F(SaveDataHolder, ShorterSaveLeavesNothingTrailing) {
    Player& p = Loaded();
    // Fifty values of 100 characters make a file of more than 5,000 bytes. If the much shorter
    // second save did not cut it down, the old tail would follow the closing brace and parsing
    // would throw.
    for (int i = 0; i < 50; ++i) p.SetString("key" + std::to_string(i), std::string(100, 'x'), false);
    ASSERT_TRUE(p.Save());
    p.database.values.clear();
    ASSERT_TRUE(p.Save());
    EXPECT_NO_THROW(FileJson());
    EXPECT_TRUE(FileJson()["values"].empty());
}

TEST_F(SaveDataHolder, BrokenFileIsMovedAsideAndNewValuesUsed) {
    // Some rows are nearly valid: the array is proper JSON but not an object, and 2e350 is
    // well-formed but above the largest double, about 1.8e308.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"not JSON", "savedata"},
        {"cut off mid-save", R"({"values": [], "localeId": 0, "musicVolume": 0.)"},
        {"trailing garbage", R"({"values": []} {"values": []})"},
        {"an array", "[1, 2]"},
        {"empty", ""},
        {"invalid UTF-8", "{\"values\": [], \"online\": {\"name\": \"\xff\xfe\"}}"},
        {"a number beyond a double", R"({"values": [], "musicVolume": 2e350})"},
    };
    // The stamp is the fake clock's time, which this test does not advance, so every round expects
    // the same name.
    const std::string aside = SavePath() + ".corrupt-20260101T000000Z";
    for (const auto& file : files) {
        WriteFile(file.bytes);
        Testing::LogCapture log;
        Player p;
        // Set away from the default, so that reading 1.0 afterwards proves Load reset the record
        // instead of leaving it untouched.
        p.database.musicVolume = 0.3f;
        p.Load();

        EXPECT_EQ(p.database.musicVolume, 1.0f) << file.name;
        EXPECT_TRUE(log.Has(LogLevel::Error, aside)) << file.name;
        EXPECT_EQ(Testing::TempFolder::ReadText(aside), file.bytes) << file.name;
        EXPECT_EQ(FileJson()["musicVolume"], 1.0) << file.name << ": the defaults are written";
        // Frees the name for the next round; otherwise the next file would be moved to a suffixed
        // name.
        std::filesystem::remove(aside);
    }
}

TEST_F(SaveDataHolder, UnreadableFileIsMovedAsideUnderAFreeName) {
    // A directory at the save path cannot be read as a file, but it can still be renamed.
    std::filesystem::create_directory(SavePath());
    const std::string taken = SavePath() + ".corrupt-20260101T000000Z";
    Testing::TempFolder::WriteText(taken, "an earlier broken file");
    Player& p = Loaded();

    EXPECT_FALSE(p.database.online.loggedIn());
    // The plain name is taken, so "-2" is added and the earlier file keeps its contents.
    EXPECT_TRUE(std::filesystem::is_directory(taken + "-2"));
    EXPECT_EQ(Testing::TempFolder::ReadText(taken), "an earlier broken file");
    EXPECT_TRUE(std::filesystem::is_regular_file(SavePath()));
}

TEST_F(SaveDataHolder, MissingAndMistypedMembersTakeNewRecordValues) {
    secrets->Set(Player::tokenKey, "tok");
    // Each bad value fails its own way: -1 must not wrap to a huge unsigned number, 3000000000 is
    // above the signed 32-bit limit of 2147483647, and 17 is not an entry at all.
    WriteFile(R"({
        "values": [{"key": "k", "n": -1, "f": "half", "dt": "yesterday"}, 17, {"s": "keyless"}],
        "musicVolume": 0.5,
        "soundVolume": "loud",
        "localeId": 3000000000,
        "online": {"name": "Ann", "userId": 12}
    })");
    Testing::LogCapture log;
    Player& p = Loaded();

    EXPECT_EQ(p.database.musicVolume, 0.5f);
    EXPECT_EQ(p.database.soundVolume, 1.0f);
    EXPECT_EQ(p.database.localeId, 0);
    EXPECT_EQ(p.database.online.name, "Ann");
    EXPECT_EQ(p.database.online.userId, 12u);
    EXPECT_EQ(p.database.online.token, "tok") << "an old file without a token member still signs in";
    ASSERT_EQ(p.database.values.size(), 2u) << "an entry that is not an object is dropped";
    EXPECT_EQ(p.database.values[0].n, 0u);
    EXPECT_EQ(p.database.values[0].f, 0.0f);
    EXPECT_EQ(p.database.values[0].dt, SaveDataValue::DateTime{});
    // The keyless entry was third in the file; it moves up to index 1 once the 17 is dropped.
    EXPECT_EQ(p.database.values[1].key, "");
    // Indexes in the warnings count positions in the file, so values[1] here means the dropped 17.
    // The space added after the name stops a longer member name from matching.
    for (const char* member :
         {"soundVolume", "localeId", "values[0].n", "values[0].f", "values[0].dt", "values[1]"}) {
        EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("SaveData member ") + member + " ")) << member;
    }

    WriteFile(R"({"online": "Ann"})");
    Player other;
    other.Load();
    EXPECT_EQ(other.database.online.name, "");
    EXPECT_EQ(other.database.musicVolume, 1.0f);
}

TEST(SaveDataJson, DateTimeTextRoundTripsAndRejectsOtherForms) {
    // 29 February 2000 checks the leap day of a year divisible by 400.
    const SaveDataValue::DateTime when{std::chrono::milliseconds(951'782'400'999)};
    EXPECT_EQ(Quarvel::SaveData::SaveDataJson::DateTimeText(when), "2000-02-29T00:00:00.999Z");
    EXPECT_EQ(Quarvel::SaveData::SaveDataJson::ParseDateTime("2000-02-29T00:00:00.999Z"), when);
    // The closing Z may be left out.
    EXPECT_EQ(Quarvel::SaveData::SaveDataJson::ParseDateTime("2000-02-29T00:00:00.999"), when);
    // In order: nothing, a leap day in a common year, hour 24, a trailing character, and a date
    // without a time.
    for (const char* bad : {"", "2001-02-29T00:00:00.000Z", "2000-01-01T24:00:00.000Z",
                            "2000-01-01T00:00:00.000Zx", "2000-01-01"}) {
        EXPECT_FALSE(Quarvel::SaveData::SaveDataJson::ParseDateTime(bad).has_value()) << bad;
    }
}

}  // namespace
