// Tests of the music on the fake clock and the silent backend: fades and cross-fades, what follows
// a song, queues, ducking, volume changes, and tables with broken or missing songs.
#include "audio/AudioTestBed.h"
#include "audio/MusicManager.h"
#include "util/QVRandom.h"

#include <set>

namespace {

using namespace Quarvel::Audio::Music;
using Platform::LogLevel;

// Builds a small song table as JSON, puts it in the temporary asset folder before each fixture
// test, then steps the manager frame by frame and reads back its active songs, source volumes and
// log. The durations map decides which clips load, and the loads map counts the attempts. The
// table and durations are in place before the fixture first touches the manager, so it can find
// them. Tests that need a varied random pick seed the shared generator first. Names and files go
// into the JSON unescaped, so they must hold no quotes or backslashes.
std::string SongJson(int id, const std::string& name, int group, const std::string& groupName, float relative,
                     const std::string& file) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "songName": "Title )" + name +
           R"(", "songAuthor": "Vorlo", "group": {"id": )" + std::to_string(group) + R"(, "name": ")" +
           groupName + R"("}, "relativeVolume": )" + std::to_string(relative) +
           R"(, "clipPath": "Resources/music/)" + file + R"("})";
}

// Each group covers one case: main_menu has two songs to choose between, lobby a single one so
// that its pick is certain, question none at all, broken two whose clips fail, and mixed one
// failing and one good. A clip fails because SetUp leaves its file out of durations, which makes
// the test bed's loader return nullopt. Tests rely on these ids and on the total of seven.
const std::string kMusic = R"({"songs": [)" + SongJson(1, "menu_a", 1, "main_menu", 0.8f, "menu_a.ogg") +
                           "," + SongJson(2, "menu_b", 1, "main_menu", 0.8f, "menu_b.ogg") + "," +
                           SongJson(3, "lobby_a", 2, "lobby", 1.0f, "lobby_a.ogg") + "," +
                           SongJson(4, "broken_a", 4, "broken", 1.0f, "missing_a.ogg") + "," +
                           SongJson(5, "broken_b", 4, "broken", 1.0f, "missing_b.ogg") + "," +
                           SongJson(6, "mixed_bad", 5, "mixed", 1.0f, "missing_c.ogg") + "," +
                           SongJson(7, "mixed_good", 5, "mixed", 1.0f, "mixed_good.ogg") + R"(],
  "groups": [{"id": 1, "name": "main_menu"}, {"id": 2, "name": "lobby"}, {"id": 3, "name": "question"},
             {"id": 4, "name": "broken"}, {"id": 5, "name": "mixed"}]
})";

class MusicManagerTest : public Testing::AudioTestBed {
  protected:
    void SetUp() override {
        assets.Write("data/MusicDatabase.json", kMusic);
        durations = {{"menu_a.ogg", 4.0}, {"menu_b.ogg", 4.0}, {"lobby_a.ogg", 6.0}, {"mixed_good.ogg", 3.0}};
        // At volume 1 a fully faded-in song sits at its relativeVolume, which is where the
        // expected 0.8 for menu songs and 1.0 for lobby_a come from.
        music().SetVolume(1.0f);
    }
    MusicManager& music() { return MusicManager::Instance(); }
    // Names come in the order of ActiveSongs. A song that is still fading out counts, while one
    // that was stopped without being removed stays in ActiveSongs but is left out here.
    std::vector<std::string> Playing() {
        std::vector<std::string> names;
        for (const auto& instance : music().ActiveSongs())
            if (instance->Source().IsPlaying()) names.push_back(instance->song->name);
        return names;
    }
};

TEST_F(MusicManagerTest, LoadsTheTable) {
    EXPECT_EQ(music().Database().songs.size(), 7u);
    EXPECT_EQ(music().Database().GetGroup("lobby")->id, 2);
    EXPECT_EQ(music().Database().GetSong("menu_b")->songName, "Title menu_b");
    EXPECT_TRUE(log.Has(LogLevel::Info, "Initializing Music Manager... Loading Music Database..."));
    EXPECT_TRUE(
        log.Has(LogLevel::Info, "Music Database Loaded! 7 total Songs. Continous: True, PlayOnStart: True"));
}

TEST_F(MusicManagerTest, ASongFadesInOverOneSecond) {
    music().PlaySongByGroupName("main_menu");
    ASSERT_EQ(music().ActiveSongs().size(), 1u);
    const auto song = music().ActiveSongs()[0];
    EXPECT_EQ(song->Name(), "SongInstance");
    EXPECT_FALSE(song->Source().Positional());
    EXPECT_FLOAT_EQ(song->targetVolume, 0.8f);
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.0f);
    // Five updates of 0.1 s cover half of the one-second fade: 0.8 × 0.5 = 0.4. The midpoint gets
    // a tolerance for the summed steps; the end of the fade must land on the target itself.
    Frames(music(), 500);
    EXPECT_NEAR(song->Source().Volume(), 0.4f, 0.01f);
    Frames(music(), 500);
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.8f);
    EXPECT_EQ(music().CurrentGroup()->name, "main_menu");
}

TEST_F(MusicManagerTest, StoppingAndStartingAnotherGroupCrossFades) {
    music().PlaySongByGroupName("main_menu");
    Frames(music(), 1000);
    const auto old = music().ActiveSongs()[0];
    // The arguments are whether to fade, the fade's seconds, and whether to remove the song
    // afterwards. With no removal the old song keeps index 0, so the lobby song started next is
    // found at index 1.
    music().StopAll(true, 1, false);
    music().PlaySongByGroupName("lobby");
    const auto fresh = music().ActiveSongs()[1];
    Frames(music(), 500);
    // Halfway through both fades the old song has dropped from 0.8 to 0.4 and the new one has
    // risen from 0 to half of 1.0.
    EXPECT_NEAR(old->Source().Volume(), 0.4f, 0.01f);
    EXPECT_NEAR(fresh->Source().Volume(), 0.5f, 0.01f);
    EXPECT_TRUE(old->Source().IsPlaying());
    Frames(music(), 500);
    EXPECT_FALSE(old->started);
    EXPECT_FALSE(old->Source().IsPlaying());
    EXPECT_EQ(music().ActiveSongs().size(), 2u);  // the stopped song stays, silent
    EXPECT_FLOAT_EQ(fresh->Source().Volume(), 1.0f);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));
    Frames(music(), 5000);  // the lobby song ends and another lobby song follows; the old one never does
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));
    EXPECT_EQ(music().ActiveSongs().size(), 2u);
}

TEST_F(MusicManagerTest, WhenASongEndsAnotherOfItsGroupFadesIn) {
    // The fixed seed makes the picks repeatable, so twelve rounds either reach both menu songs on
    // each run or on none.
    Quarvel::QVRandom::Instance().Seed(11);
    std::set<std::string> heard;
    music().PlaySongByGroupName("main_menu");
    for (int i = 0; i < 12; ++i) {
        heard.insert(music().ActiveSongs().back()->song->name);
        // Exactly the length of a menu song: the current one ends on the last step and its
        // successor has just begun, which is why one song is active and its volume is still below
        // 0.8.
        Frames(music(), 4000);
        ASSERT_EQ(music().ActiveSongs().size(), 1u);
        EXPECT_LT(music().ActiveSongs()[0]->Source().Volume(), 0.8f);  // fading in again
    }
    EXPECT_EQ(heard, (std::set<std::string>{"menu_a", "menu_b"}));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Music finished playing! Continous: True, PlayOnStart: True"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Playing Random Song from Group main_menu"));
}

TEST_F(MusicManagerTest, WithoutContinuousPlayTheMusicStopsAfterTheSong) {
    // Has to be off by the time the song ends, since that is when a follower would be chosen; 6000
    // ms is the full length of lobby_a.
    music().continuousPlaying = false;
    music().PlaySongByGroupName("lobby");
    Frames(music(), 6000);
    EXPECT_TRUE(music().ActiveSongs().empty());
    EXPECT_FALSE(music().Playing());
    EXPECT_TRUE(log.Has(LogLevel::Info, "Stopped Playing..."));
}

TEST_F(MusicManagerTest, QueuedSongsPlayInOrderBeforeAnyRandomSong) {
    music().PlaySongByGroupName("lobby");
    // The second argument asks for queueing. Ids 2 and then 1 are requested so that playing in
    // request order can't be mistaken for playing in id order.
    music().PlaySong(2, true);
    music().PlaySong(1, true);
    EXPECT_EQ(music().QueuedSongs().size(), 2u);
    EXPECT_EQ(music().ActiveSongs().size(), 1u);
    Frames(music(), 6000);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"menu_b"}));
    EXPECT_TRUE(log.Has(LogLevel::Info, "Playing Queued Song"));
    Frames(music(), 4000);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"menu_a"}));
    // Songs taken from the queue leave the current group alone, so once the queue is empty the
    // pick comes from lobby, not from the menu songs' group.
    Frames(music(), 4000);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));  // then the current group again
}

TEST_F(MusicManagerTest, WithNothingPlayingToTheEndAQueuedRequestStartsAtOnce) {
    music().PlaySong(3, true);
    EXPECT_TRUE(music().QueuedSongs().empty());
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));
    // The fading song still plays but can't trigger the queue at its end, so a request queued
    // behind it would wait forever; it has to start beside it instead.
    music().StopAll(true, 1, false);  // fading out: it will never end by itself
    music().PlaySong(1, true);
    EXPECT_TRUE(music().QueuedSongs().empty());
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a", "menu_a"}));
}

TEST_F(MusicManagerTest, DuckingScalesTheStartingLevelAndVolumeChangesApplyAtOnce) {
    music().PlaySongByGroupName("main_menu");
    Frames(music(), 1000);
    const auto song = music().ActiveSongs()[0];
    // Ducking multiplies the song's targetVolume, not its present level: 0.8 × 0.25 = 0.2, and a
    // factor of 1 restores 0.8.
    music().Duck(0.25f);
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.2f);
    music().Duck(1);
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.8f);

    // The playing source follows at once, 0.8 × 0.5 = 0.4, but targetVolume keeps the value fixed
    // when the song started at volume 1. The next Duck works from that value, so it gives 0.8
    // although Volume() still reads 0.5.
    music().SetVolume(0.5f);
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.4f);
    EXPECT_FLOAT_EQ(song->targetVolume, 0.8f);
    music().Duck(1);  // back to the level it started with
    EXPECT_FLOAT_EQ(song->Source().Volume(), 0.8f);
    EXPECT_FLOAT_EQ(music().Volume(), 0.5f);
}

// Muted music is neither decoded nor played; the request waits for the volume to come up, and a stop
// in between drops it.
TEST_F(MusicManagerTest, MutedMusicDecodesNothingAndStartsWhenTheVolumeIsRaised) {
    music().SetVolume(0);
    music().PlaySongByGroupName("lobby");
    Frames(music(), 1000);
    EXPECT_TRUE(music().ActiveSongs().empty());
    // Reading a missing key of loads inserts 0, so a file that was never asked for compares equal
    // to 0.
    EXPECT_EQ(loads["lobby_a.ogg"], 0) << "nothing decoded while muted";

    music().SetVolume(0.5f);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));
    // One second completes the fade-in. This song started at volume 0.5, so its level is 1.0 ×
    // 0.5.
    Frames(music(), 1000);
    EXPECT_FLOAT_EQ(music().ActiveSongs()[0]->Source().Volume(), 0.5f);

    music().SetVolume(0);  // muting what plays stops it; its group comes back with the volume
    EXPECT_TRUE(music().ActiveSongs().empty());
    music().SetVolume(1);
    EXPECT_EQ(Playing(), (std::vector<std::string>{"lobby_a"}));

    music().SetVolume(0);
    // Nothing is active at this point, so what the stop has to clear is the remembered wish to
    // play; otherwise the next line would bring the lobby song back.
    music().StopAll(false, 0, true);
    music().SetVolume(1);
    EXPECT_TRUE(music().ActiveSongs().empty()) << "a stop while muted is not undone by unmuting";
}

TEST_F(MusicManagerTest, DuckingDuringTheFadeInHoldsTheDuckedLevel) {
    music().PlaySongByGroupName("lobby");
    Frames(music(), 300);
    // The fade-in has reached about 0.3 of 1.0 here. Ducking must replace its goal with 1.0 ×
    // 0.25, because a fade left running would climb to 1.0 within the next second.
    music().Duck(0.25f);
    Frames(music(), 1000);
    EXPECT_FLOAT_EQ(music().ActiveSongs()[0]->Source().Volume(), 0.25f);
}

TEST_F(MusicManagerTest, ASongThatRunsOutWhileFadingOutIsNotFollowed) {
    music().PlaySongByGroupName("main_menu");
    // Half a second of the 4 s song is left, less than the one-second fade-out, so the clip runs
    // out at 4000 ms in mid-fade. The next 1500 ms pass both that point and the fade's end, and no
    // other menu song may start.
    Frames(music(), 3500);
    music().StopAll(true, 1, false);
    Frames(music(), 1500);
    EXPECT_FALSE(music().Playing());
    EXPECT_EQ(music().ActiveSongs().size(), 1u);
}

TEST_F(MusicManagerTest, StopAllWithKillRemovesTheSongs) {
    music().PlaySongByGroupName("main_menu");
    music().StopAll(false, 0, true);
    EXPECT_TRUE(music().ActiveSongs().empty());
    music().PlaySongByGroupName("lobby");
    // With both a fade and removal, the song leaves the list when the fade is over: still there
    // after 900 ms, gone after 1000. The full second is kept even though the song had not yet
    // risen above 0.
    music().StopAll(true, 1, true);
    Frames(music(), 900);
    EXPECT_EQ(music().ActiveSongs().size(), 1u);
    Frames(music(), 100);
    EXPECT_TRUE(music().ActiveSongs().empty());
    // Longer than the 6 s lobby song, so a follower scheduled for its natural end would show up
    // here.
    Frames(music(), 8000);
    EXPECT_FALSE(music().Playing());
}

TEST_F(MusicManagerTest, StoppedSongsCanResumeAtTheirStartingLevel) {
    music().PlaySongByGroupName("lobby");
    Frames(music(), 1000);
    const auto song = music().ActiveSongs()[0];
    // Stops this one song with a half-second fade, which the 500 ms below complete. Resuming
    // without a fade must then jump straight to 1.0 instead of staying at the silent level the
    // fade left.
    song->Stop(true, 0.5f);
    Frames(music(), 500);
    EXPECT_FALSE(song->started);
    song->Resume(false, 0);
    EXPECT_TRUE(song->Source().IsPlaying());
    EXPECT_FLOAT_EQ(song->Source().Volume(), 1.0f);
}

TEST_F(MusicManagerTest, BadRequestsAreLoggedAndStartNothing) {
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { music().PlaySongByGroupName("nowhere"); },
         "Tried to play a song from a null group - that doesn't work!"},
        {[&] { music().PlaySong(nullptr, false); },
         "Tried to play a song from a null group - that doesn't work!"},
        {[&] { music().PlaySongByGroupName("question"); },
         "Failed to play a song from group question because no songs exist in that group!"},
        {[&] { music().PlaySong(42, false); },
         "Failed to Play Song '42' Because it doesn't exist in our song database!"},
        {[&] { music().PlaySongBySongName("nope"); }, "Failed to Play Song 'nope'"},
        {[&] { music().PlaySong(4, false); },
         "Failed to play song 'broken_a' because its clip could not be loaded!"},
    };
    for (const auto& [request, logged] : cases) {
        // Some cases expect the same text, so a message left from the case before would let the
        // next one pass without logging anything.
        log.Clear();
        request();
        EXPECT_TRUE(log.Has(LogLevel::Error, logged)) << logged;
        EXPECT_TRUE(music().ActiveSongs().empty()) << logged;
    }
}

TEST_F(MusicManagerTest, AnUnknownGroupClearsTheCurrentGroupSoTheWholeTableFollows) {
    music().PlaySongByGroupName("lobby");
    // The failed request leaves the lobby song playing and clears only what would follow it. The
    // follower is drawn without a seed, so just the number of playing songs is checked.
    music().PlaySongByGroupName("nowhere");
    EXPECT_FALSE(music().CurrentGroup().has_value());
    Frames(music(), 6000);
    EXPECT_EQ(Playing().size(), 1u);  // a random song of the table followed the lobby song
}

TEST_F(MusicManagerTest, SongsWhoseClipsDoNotLoadAreSkipped) {
    Quarvel::QVRandom::Instance().Seed(5);
    // Repeated draws give the failing song a chance to be picked first; the request must still end
    // with mixed_good playing. Stopping with removal at the top of each round keeps earlier rounds
    // out of the result.
    for (int i = 0; i < 10; ++i) {
        music().StopAll(false, 0, true);
        music().PlaySongByGroupName("mixed");
        EXPECT_EQ(Playing(), (std::vector<std::string>{"mixed_good"}));
    }
    music().StopAll(false, 0, true);
    log.Clear();
    music().PlaySongByGroupName("broken");
    EXPECT_TRUE(
        log.Has(LogLevel::Error,
                "Failed to play a song from group broken because none of its songs could be loaded!"));
    Frames(music(), 3000);  // nothing starts, frame after frame
    EXPECT_TRUE(music().ActiveSongs().empty());
    // One attempt per file over the request and thirty frames: a clip that failed is not tried
    // again, neither by this request nor by later updates.
    EXPECT_EQ(loads["missing_a.ogg"], 1);
    EXPECT_EQ(loads["missing_b.ogg"], 1);
}

TEST_F(MusicManagerTest, ARandomSongOfTheWholeTableNeverPicksABrokenOne) {
    Quarvel::QVRandom::Instance().Seed(9);
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        music().StopAll(false, 0, true);
        // This overload takes just the queue flag and draws from the whole table. Forty seeded
        // draws must reach all four loadable songs and none of the three whose clips are missing.
        music().PlaySong(false);
        ASSERT_EQ(Playing().size(), 1u);
        heard.insert(Playing()[0]);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"menu_a", "menu_b", "lobby_a", "mixed_good"}));
}

TEST(MusicManagerWithoutTable, AMissingTableStartsNothing) {
    // Created before the manager is touched, and left empty, so there is no table to find. Random,
    // by-name and by-group requests must all cope with that.
    Testing::TempAssets assets;
    Platform::AudioBackend::Set(std::make_shared<Platform::SilentAudioBackend>());
    auto& music = MusicManager::Instance();
    music.PlaySong(false);
    music.PlaySongBySongName("menu");
    music.PlaySongByGroupName("main_menu");
    EXPECT_TRUE(music.ActiveSongs().empty());
    EXPECT_FALSE(music.Playing());
}

}  // namespace
