// Tests of the shipped sound and music tables: every name the game plays is there, in both locales
// for spoken lines, every clip they name exists, and the audio stays within its size budget.
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Paths.h"
#include "util/ResourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Quarvel::ResourcePath;

// Reads the sound and music tables through the two managers and checks them against the files in
// the asset folder. The path check is shared by both table tests: it parses the resource path,
// then looks for name plus extension under the asset root, so a path that does not parse counts as
// a missing clip. The size test skips the tables and adds up the files on disk. The fixture sets
// the silent backend before a test body first touches a manager.
bool ClipExists(const std::string& clipPath) {
    const auto path = ResourcePath::Parse(clipPath);
    return path.status == ResourcePath::Status::Valid &&
           fs::is_regular_file(Platform::Paths::Asset(path.name + "." + path.extension));
}

class ShippedAudio : public ::testing::Test {
  protected:
    void SetUp() override { Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>()); }
};

TEST_F(ShippedAudio, EverySoundTheGamePlaysIsThereWithClipsForBothLocales) {
    const char* played[] = {
        // the sound list of the sound table
        "ad_break", "battle_desc", "bonus_question", "buy", "buzz", "cant_afford", "daily_question",
        "daily_question_intro", "daily_topic", "ding", "game_found", "game_intro", "game_last",
        "game_welcome", "lifeline_reduce", "lifeline_refresh", "lifeline_skip", "lifeline_survey",
        "question_select", "revive_confirmation", "special_offer", "time_prompt", "time_to_play",
        "topic_select", "ui_click", "victory", "victory_after", "victory_prompt", "will_it_be_you",
        // and the ones match screens name
        "battle_predesc", "timetrial_desc", "versus_desc", "first_category", "next_category",
        "answer_correct", "answer_incorrect", "bonus_incorrect", "revive_prompt", "count_loop", "ui_hover"};
    const auto& sounds = Quarvel::Audio::Sounds::SoundManager::Instance();
    bool someHaveSeveral = false;
    for (const char* name : played) {
        const auto* sound = sounds.GetSound(name);
        // Stops the test here, because the next lines dereference the sound.
        ASSERT_NE(sound, nullptr) << name;
        EXPECT_FALSE(sound->GetSounds(0).empty()) << name;
        // Locales 0 and 1 are asked separately, so a line recorded for just one of them fails.
        EXPECT_FALSE(sound->GetSounds(1).empty()) << name;
        someHaveSeveral = someHaveSeveral || sound->GetSounds(0).size() > 1;
    }
    EXPECT_TRUE(someHaveSeveral);
    // No null check is needed on the sound: topic_select is in the list above, and a missing one
    // would already have ended the test.
    EXPECT_NE(sounds.GetSound("topic_select")->GetReference("variant_2"), nullptr);
    // Walks the whole table, so a record outside the list above is checked too.
    for (const auto& sound : sounds.Database().sounds) {
        for (const auto& variant : sound.sounds)
            EXPECT_TRUE(ClipExists(variant.clipPath)) << variant.clipPath;
    }
}

TEST_F(ShippedAudio, EveryMusicGroupHasAtLeastTwoSongsWithClips) {
    const auto& database = Quarvel::Audio::Music::MusicManager::Instance().Database();
    for (const char* group : {"main_menu", "lobby", "question"}) {
        const auto* record = database.GetGroup(group);
        ASSERT_NE(record, nullptr) << group;
        int songs = 0;
        // A song that belongs to two groups counts for both.
        for (const auto& song : database.songs) songs += song.InGroup(*record) ? 1 : 0;
        EXPECT_GE(songs, 2) << group;
    }
    for (const auto& song : database.songs) {
        EXPECT_TRUE(ClipExists(song.clipPath)) << song.clipPath;
        EXPECT_GT(song.relativeVolume, 0.0f) << song.name;
    }
}

TEST_F(ShippedAudio, TheAudioStaysWithinFourMegabytes) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Platform::Paths::Asset("audio"))) {
        if (entry.is_regular_file()) total += entry.file_size();
    }
    // An empty folder would pass the upper limit without proving anything.
    EXPECT_GT(total, 0u);
    // The limit is inclusive: 4 × 1024 × 1024 = 4,194,304 bytes.
    EXPECT_LE(total, 4u * 1024 * 1024);
}

}  // namespace
