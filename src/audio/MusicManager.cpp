// MusicManager: the song table, the live song instances and what plays next.
#include "audio/MusicManager.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "util/JsonRecord.h"
#include "util/QVRandom.h"

#include <algorithm>

namespace Quarvel::Audio::Music {
namespace {

// Picks songs from the table, runs them as live instances and decides what follows when one ends.
// A request finds its song, and StartSong adds an instance to activeSongs, which Update advances.
// An instance that ends by itself calls back into OnSongEnded, which takes the queue first and
// then a random draw. While the volume is zero, a request is stored in held until SetVolume raises
// it. The queue holds pointers into database.songs, so that vector must not change after
// construction.
const char* Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

MusicManager& MusicManager::Instance() {
    // Allocated once and never deleted, so the callbacks and held requests that capture this stay
    // valid until the process exits.
    static auto* instance = new MusicManager();
    return *instance;
}

MusicManager::MusicManager() {
    Platform::Log::Info("Initializing Music Manager... Loading Music Database...");
    const auto document =
        JsonRecord::LoadFile(Platform::Paths::Asset("data/MusicDatabase.json"), "MusicDatabase");
    // Without a document the database stays empty: requests by name or id log an error, and a
    // random draw from the whole table starts nothing.
    if (!document) return;
    database = MusicDatabase::FromJson(*document);
    Platform::Log::Info("Music Database Loaded! {} total Songs. Continous: {}, PlayOnStart: {}",
                        database.songs.size(), Flag(continuousPlaying), Flag(playOnStart));
}

bool MusicManager::HoldWhileMuted(std::function<void()> request) {
    if (volume > 0) return false;
    // There is one slot, so a newer request replaces the older one. volume starts at 0, so
    // requests made before the first SetVolume also land here.
    held = std::move(request);
    return true;
}

void MusicManager::PlaySongByGroupName(const std::string& groupName, bool playAfter) {
    // groupName is captured by copy, because the request may run long after the caller's string is
    // gone.
    if (HoldWhileMuted([this, groupName, playAfter] { PlaySongByGroupName(groupName, playAfter); })) return;
    const SongGroup* group = database.GetGroup(groupName);
    if (!group) currentGroup.reset();  // a later song end then picks from the whole table
    PlaySong(group, false);
}

void MusicManager::PlaySong(const SongGroup* group, bool playAfter) {
    // A null group skips the hold, so its error is logged at once even while muted.
    if (group && HoldWhileMuted([this, group, playAfter] { PlaySong(group, playAfter); })) return;
    if (!group) {
        Platform::Log::Error("Tried to play a song from a null group - that doesn't work!");
        return;
    }
    currentGroup = *group;
    std::vector<const Song*> members;
    for (const auto& song : database.songs) {
        if (song.InGroup(*group)) members.push_back(&song);
    }
    if (members.empty()) {
        Platform::Log::Error("Failed to play a song from group {} because no songs exist in that group!",
                             group->name);
        return;
    }
    const Song* song = DrawPlayable(std::move(members));
    if (!song) {
        Platform::Log::Error("Failed to play a song from group {} because none of its songs could be loaded!",
                             group->name);
        return;
    }
    StartOrQueue(*song, playAfter);
}

void MusicManager::PlaySong(std::int32_t id, bool playAfter) {
    if (HoldWhileMuted([this, id, playAfter] { PlaySong(id, playAfter); })) return;
    const Song* found = nullptr;
    for (const auto& song : database.songs) {
        // The loop does not stop at a match, so of two songs with the same id the later one plays,
        // whereas GetSong returns the first.
        if (song.id == id) found = &song;
    }
    if (!found) {
        Platform::Log::Error("Failed to Play Song '{}' Because it doesn't exist in our song database!", id);
        return;
    }
    StartOrQueue(*found, playAfter);
}

void MusicManager::PlaySong(bool playAfter) {
    if (HoldWhileMuted([this, playAfter] { PlaySong(playAfter); })) return;
    std::vector<const Song*> all;
    for (const auto& song : database.songs) all.push_back(&song);
    if (const Song* song = DrawPlayable(std::move(all))) StartOrQueue(*song, playAfter);
}

void MusicManager::PlaySongBySongName(const std::string& name, bool playAfter) {
    if (HoldWhileMuted([this, name, playAfter] { PlaySongBySongName(name, playAfter); })) return;
    const Song* song = database.GetSong(name);
    if (!song) {
        Platform::Log::Error("Failed to Play Song '{}' Because it doesn't exist in our song database!", name);
        return;
    }
    StartSong(*song);
}

// Drops a candidate whose clip does not load and draws again, so there is at most one pass per
// candidate. With three candidates the draw covers 0 to 2; if index 1 fails, the next covers 0 to
// 1. The list is passed by value, so erasing from it leaves the table alone.
const Song* MusicManager::DrawPlayable(std::vector<const Song*> candidates) const {
    while (!candidates.empty()) {
        const int pick = QVRandom::Instance().Number(0, static_cast<int>(candidates.size()) - 1);
        if (candidates[pick]->Clip()) return candidates[pick];
        candidates.erase(candidates.begin() + pick);
    }
    return nullptr;
}

void MusicManager::StartOrQueue(const Song& song, bool playAfter) {
    // Checked before queueing as well, so a song without a clip never enters queuedSongs.
    if (!song.Clip()) {
        Platform::Log::Error("Failed to play song '{}' because its clip could not be loaded!", song.name);
        return;
    }
    // Queue only behind music that will end by itself: a song fading out to a stop never ends, and
    // a song queued behind it alone would never play.
    const bool songWillFollow = std::any_of(activeSongs.begin(), activeSongs.end(), [](const auto& instance) {
        return instance->Source().IsPlaying() && !instance->Stopping();
    });
    if (playAfter && songWillFollow) {
        queuedSongs.push_back(&song);
        return;
    }
    StartSong(song);
}

bool MusicManager::StartSong(const Song& song) {
    if (!song.Clip()) {
        Platform::Log::Error("Failed to play song '{}' because its clip could not be loaded!", song.name);
        return false;
    }
    auto instance = std::make_shared<SongInstance>(song);
    // Must be set before Play, which fades up to it: volume 0.5 and relativeVolume 0.8 give 0.4.
    instance->targetVolume = volume * song.relativeVolume;
    // The instance owns onDone, so a shared pointer to itself captured there would form a cycle
    // and keep it alive for good.
    std::weak_ptr<SongInstance> weak = instance;
    instance->onDone = [this, weak](const Song*) {
        if (auto self = weak.lock()) OnSongEnded(self);
    };
    activeSongs.push_back(instance);
    instance->Play(true, kFadeInSeconds);
    return true;
}

void MusicManager::OnSongEnded(const std::shared_ptr<SongInstance>& instance) {
    Platform::Log::Info("Music finished playing! Continous: {}, PlayOnStart: {}", Flag(continuousPlaying),
                        Flag(playOnStart));
    // Takes the ended song out of activeSongs before a successor is added. SongInstance::Update
    // calls Kill again after this callback, which then returns early because the instance is
    // already destroyed.
    instance->Kill();
    if (!queuedSongs.empty()) {
        Platform::Log::Info("Playing Queued Song");
        const Song* next = queuedSongs.front();
        queuedSongs.erase(queuedSongs.begin());
        StartSong(*next);
        return;
    }
    if (!continuousPlaying) {
        Platform::Log::Info("Stopped Playing...");
        return;
    }
    if (!currentGroup) {
        PlaySong(false);
        return;
    }
    Platform::Log::Info("Playing Random Song from Group {}", currentGroup->name);
    const SongGroup group = *currentGroup;
    PlaySong(&group, false);
}

void MusicManager::StopAll(bool fade, float fadeTime, bool kill) {
    held = nullptr;
    // Stop with kill erases the instance from activeSongs through Remove, which would break a loop
    // over that vector, so the walk uses a copy.
    const auto live = activeSongs;
    for (const auto& instance : live) {
        if (instance->Source().IsPlaying()) instance->Stop(fade, fadeTime, kill);
    }
}

// Scales from targetVolume and not from the present volume, so calls do not compound: at a target
// of 0.4, Duck(0.5) gives 0.2 however often it is called, and Duck(1) restores 0.4.
void MusicManager::Duck(float relativeAmount) {
    for (const auto& instance : activeSongs) instance->SetVolume(instance->targetVolume * relativeAmount);
}

void MusicManager::SetVolume(float amount) {
    const bool wasMuted = volume <= 0;
    // Assigned before the held request runs below; with the old volume, HoldWhileMuted would only
    // store that request again.
    volume = amount;
    if (amount <= 0) {
        // Muted music costs nothing: what plays stops, and its group starts again once unmuted.
        if (Playing()) {
            // Killed songs do not report an end, so OnSongEnded starts no successor. StopAll also
            // clears held, so the new request has to be stored after this call.
            StopAll(false, 0, true);
            if (currentGroup) {
                const std::string group = currentGroup->name;
                held = [this, group] { PlaySongByGroupName(group); };
            } else {
                held = [this] { PlaySong(false); };
            }
        }
        return;
    }
    for (const auto& instance : activeSongs) {
        if (instance->Source().IsPlaying()) instance->SetVolume(instance->song->relativeVolume * amount);
    }
    if (wasMuted && held) {
        Platform::Log::Info("Music unmuted; starting the music asked for while muted");
        auto request = std::move(held);
        // A moved-from std::function has no guaranteed value; clearing it keeps the same request
        // from being made again at a later unmute.
        held = nullptr;
        request();
    }
}

bool MusicManager::Playing() const {
    return std::any_of(activeSongs.begin(), activeSongs.end(),
                       [](const auto& instance) { return instance->Source().IsPlaying(); });
}

void MusicManager::Update(double deltaSeconds) {
    // The copy also keeps each instance alive through its own Update. A song started during this
    // walk gets its first Update on the next call.
    const auto live = activeSongs;  // songs end, and next songs start, during the walk
    for (const auto& instance : live) instance->Update(deltaSeconds);
}

void MusicManager::Remove(const SongInstance& instance) {
    // Compares addresses and not songs, because the same song can be live twice, for instance
    // fading out while a new instance fades in.
    std::erase_if(activeSongs, [&](const auto& live) { return live.get() == &instance; });
}

}  // namespace Quarvel::Audio::Music
