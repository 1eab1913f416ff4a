// SoundManager: plays the sound table's sounds by name or id, each as its own instance, keeps the
// live instances and applies the sound volume. One instance for the process; main thread only,
// with Update called once per frame.
#pragma once

#include "audio/SoundDatabase.h"
#include "audio/SoundInstance.h"
#include "util/Vector3.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarvel::Audio::Sounds {

class SoundManager {
  public:
    using SoundCallback = std::function<void(const Sound*)>;
    using ReferenceCallback = std::function<void(const SoundReference*)>;

    // The first call loads the table ("SoundDatabase" among the assets).
    static SoundManager& Instance();

    // By name or id the last match of the table plays, at the listener. A name or id that is not in
    // the table is logged and the callback gets none at once. Returns the new instance, or none when
    // nothing started (a sound that cannot play reports its end to the callback at once).
    std::shared_ptr<SoundInstance> PlaySound(const std::string& name, float delay = 0, bool loop = false,
                                             SoundCallback callback = {});
    std::shared_ptr<SoundInstance> PlaySound(std::int32_t id, float delay = 0, bool loop = false,
                                             SoundCallback callback = {});
    std::shared_ptr<SoundInstance> PlaySound(const Sound& sound, float delay = 0, bool loop = false,
                                             SoundCallback callback = {});
    std::shared_ptr<SoundInstance> PlaySound(const SoundReference& reference, float delay = 0,
                                             bool loop = false, ReferenceCallback callback = {});
    // At a position in the world, without a callback.
    std::shared_ptr<SoundInstance> PlaySound(const std::string& name, const Vector3& position);
    std::shared_ptr<SoundInstance> PlaySound(std::int32_t id, const Vector3& position);
    std::shared_ptr<SoundInstance> PlaySound(const Sound& sound, const Vector3& position, float delay,
                                             bool loop);
    std::shared_ptr<SoundInstance> PlaySound(const SoundReference& reference, const Vector3& position,
                                             float delay, bool loop);

    // The first sound with that name or id, or none.
    const Sound* GetSound(const std::string& name) const;
    const Sound* GetSound(std::int32_t id) const;

    // Every playing instance stops at once (kept, silent), or with kill is removed.
    void StopAll(bool kill);

    // Taken by sounds when they start; sounds already playing keep their volume.
    void SetVolume(float amount) { volume = amount; }
    float Volume() const { return volume; }

    // Where sounds "at the listener" play. None means the scene has no listener: such sounds do not
    // start and report their end at once. At the origin by default.
    void SetListener(std::optional<Vector3> position) { listener = position; }

    // Once per frame from the frame loop.
    void Update(double deltaSeconds);

    const SoundDatabase& Database() const { return database; }
    const std::vector<std::shared_ptr<SoundInstance>>& ActiveSounds() const { return activeSounds; }

  private:
    friend class SoundInstance;

    SoundManager();
    const Sound* LastMatch(const std::string& name) const;
    const Sound* LastMatch(std::int32_t id) const;
    bool Owns(const Sound& sound) const;
    bool Owns(const SoundReference& reference) const;
    std::shared_ptr<SoundInstance> StartAt(const Sound& sound, const Vector3& position, float delay,
                                           bool loop, SoundCallback callback);
    std::shared_ptr<SoundInstance> StartAt(const SoundReference& reference, const Vector3& position,
                                           float delay, bool loop, ReferenceCallback callback);
    std::shared_ptr<SoundInstance> Launch(std::shared_ptr<SoundInstance> instance, bool loop);
    bool HasListener() const;
    void Remove(const SoundInstance& instance);

    SoundDatabase database;
    float volume = 1;
    std::optional<Vector3> listener = Vector3{};
    std::vector<std::shared_ptr<SoundInstance>> activeSounds;
};

}  // namespace Quarvel::Audio::Sounds
