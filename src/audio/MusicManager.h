// MusicManager: background music by groups of songs: a random song of the group fades in, and when
// it ends the next one follows (queued songs first). Cross-fades come from fading the old music out
// while the new fades in; ducking lowers the music under spoken lines. One instance for the process;
// main thread only, with Update called once per frame.
#pragma once

#include "audio/MusicDatabase.h"
#include "audio/SongInstance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvel::Audio::Music {

class MusicManager {
  public:
    static constexpr float kFadeInSeconds = 1.0f;

    // The first call loads the table ("MusicDatabase" among the assets).
    static MusicManager& Instance();

    // The first group of that name becomes the current group and one of its songs starts now.
    void PlaySongByGroupName(const std::string& groupName, bool playAfter = false);
    // A random song of the group; queued instead when playAfter is set and music is playing.
    void PlaySong(const SongGroup* group, bool playAfter = false);
    // The last song with that id; queued as above.
    void PlaySong(std::int32_t id, bool playAfter = false);
    // A random song of the whole table; queued as above.
    void PlaySong(bool playAfter);
    // The first song with that name; starts now.
    void PlaySongBySongName(const std::string& name, bool playAfter = false);

    // Every playing song stops (or with kill is removed), at once or after fading out over fadeTime.
    // Stopped songs stay silent and are never followed by another song.
    void StopAll(bool fade, float fadeTime, bool kill);
    // Every live song's volume becomes its starting level × relativeAmount, at once.
    void Duck(float relativeAmount);
    // The music volume; playing songs follow at once, without changing the level Duck scales. At 0 no
    // song is decoded or played: the last request waits and is made when the volume is raised.
    void SetVolume(float amount);
    float Volume() const { return volume; }
    bool Playing() const;

    // Once per frame from the frame loop.
    void Update(double deltaSeconds);

    bool playOnStart = true;
    bool continuousPlaying = true;

    const MusicDatabase& Database() const { return database; }
    const std::optional<SongGroup>& CurrentGroup() const { return currentGroup; }
    const std::vector<const Song*>& QueuedSongs() const { return queuedSongs; }
    const std::vector<std::shared_ptr<SongInstance>>& ActiveSongs() const { return activeSongs; }

  private:
    friend class SongInstance;

    MusicManager();
    // Draws among the songs whose clips load, so a broken song is never picked; none when none loads.
    const Song* DrawPlayable(std::vector<const Song*> candidates) const;
    // While muted, keeps the request for when the volume is raised; false when not muted.
    bool HoldWhileMuted(std::function<void()> request);
    void StartOrQueue(const Song& song, bool playAfter);
    bool StartSong(const Song& song);
    void OnSongEnded(const std::shared_ptr<SongInstance>& instance);
    void Remove(const SongInstance& instance);

    MusicDatabase database;
    std::optional<SongGroup> currentGroup;
    std::vector<const Song*> queuedSongs;
    float volume = 0;
    std::vector<std::shared_ptr<SongInstance>> activeSongs;
    std::function<void()> held;
};

}  // namespace Quarvel::Audio::Music
