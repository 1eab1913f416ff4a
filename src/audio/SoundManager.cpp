// SoundManager: the sound table and the live sound instances.
#include "audio/SoundManager.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "util/JsonRecord.h"

#include <algorithm>

namespace Quarvel::Audio::Sounds {

// Plays sounds and keeps the live instances. The PlaySound forms look up a name or id, or take a
// record directly, and lead to StartAt, which builds an instance with its volume, delay and end
// callback and passes it to Launch to be listed and played. From then on Update drives it once per
// frame, until the instance's Kill calls Remove. The table's list is filled in the constructor and
// not changed afterwards, so pointers into it stay valid.
SoundManager& SoundManager::Instance() {
    // Created on first use and not deleted, so code that runs late during shutdown can still reach
    // it.
    static auto* instance = new SoundManager();
    return *instance;
}

SoundManager::SoundManager() {
    Platform::Log::Info("Initializing Sound Manager... Loading Sound Database...");
    const auto document =
        JsonRecord::LoadFile(Platform::Paths::Asset("data/SoundDatabase.json"), "SoundDatabase");
    // The table then stays empty: every lookup by name or id misses, while records passed in
    // directly still play.
    if (!document) return;
    database = SoundDatabase::FromJson(*document);
    Platform::Log::Info("Sound Database Loaded! {} total Sounds.", database.sounds.size());
}

// Walks the whole table without stopping, so a later duplicate replaces an earlier one: with the
// same name at indexes 0 and 3 this returns index 3, where GetSound returns index 0.
const Sound* SoundManager::LastMatch(const std::string& name) const {
    const Sound* found = nullptr;
    for (const auto& sound : database.sounds) {
        if (sound.name == name) found = &sound;
    }
    return found;
}

const Sound* SoundManager::LastMatch(std::int32_t id) const {
    const Sound* found = nullptr;
    for (const auto& sound : database.sounds) {
        if (sound.id == id) found = &sound;
    }
    return found;
}

const Sound* SoundManager::GetSound(const std::string& name) const {
    for (const auto& sound : database.sounds) {
        if (sound.name == name) return &sound;
    }
    return nullptr;
}

const Sound* SoundManager::GetSound(std::int32_t id) const {
    for (const auto& sound : database.sounds) {
        if (sound.id == id) return &sound;
    }
    return nullptr;
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const std::string& name, float delay, bool loop,
                                                       SoundCallback callback) {
    const Sound* sound = LastMatch(name);
    if (!sound) {
        Platform::Log::Warning("Failed to Play Sound '{}' Because it doesn't exist in the sound list!", name);
        if (callback) callback(nullptr);
        return nullptr;
    }
    return PlaySound(*sound, delay, loop, std::move(callback));
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(std::int32_t id, float delay, bool loop,
                                                       SoundCallback callback) {
    const Sound* sound = LastMatch(id);
    if (!sound) {
        Platform::Log::Warning("Failed to Play Sound '{}' Because it doesn't exist in the sound list!", id);
        if (callback) callback(nullptr);
        return nullptr;
    }
    return PlaySound(*sound, delay, loop, std::move(callback));
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const Sound& sound, float delay, bool loop,
                                                       SoundCallback callback) {
    if (!HasListener()) {
        // The callback gets the sound here, not null, so a caller can tell a missing listener from
        // an unknown name.
        if (callback) callback(&sound);
        return nullptr;
    }
    return StartAt(sound, *listener, delay, loop, std::move(callback));
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const SoundReference& reference, float delay,
                                                       bool loop, ReferenceCallback callback) {
    if (!HasListener()) {
        if (callback) callback(&reference);
        return nullptr;
    }
    return StartAt(reference, *listener, delay, loop, std::move(callback));
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const std::string& name, const Vector3& position) {
    const Sound* sound = LastMatch(name);
    if (!sound) {
        Platform::Log::Warning("Failed to Play Sound '{}' Because it doesn't exist in the sound list!", name);
        return nullptr;
    }
    return StartAt(*sound, position, 0, false, {});
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(std::int32_t id, const Vector3& position) {
    const Sound* sound = LastMatch(id);
    if (!sound) {
        Platform::Log::Warning("Failed to Play Sound '{}' Because it doesn't exist in the sound list!", id);
        return nullptr;
    }
    return StartAt(*sound, position, 0, false, {});
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const Sound& sound, const Vector3& position,
                                                       float delay, bool loop) {
    return StartAt(sound, position, delay, loop, {});
}

std::shared_ptr<SoundInstance> SoundManager::PlaySound(const SoundReference& reference,
                                                       const Vector3& position, float delay, bool loop) {
    return StartAt(reference, position, delay, loop, {});
}

bool SoundManager::HasListener() const {
    if (listener) return true;
    Platform::Log::Error(
        "Scene is missing a Main Camera (fine) and an Audio Listener (not fine) - cannot play one shot "
        "sound!");
    return false;
}

// Compares addresses, not contents: a copy of a table entry with the same id and name does not
// count as owned.
bool SoundManager::Owns(const Sound& sound) const {
    return std::any_of(database.sounds.begin(), database.sounds.end(),
                       [&](const Sound& s) { return &s == &sound; });
}

bool SoundManager::Owns(const SoundReference& reference) const {
    for (const auto& sound : database.sounds) {
        for (const auto& variant : sound.sounds) {
            if (&variant == &reference) return true;
        }
    }
    return false;
}

std::shared_ptr<SoundInstance> SoundManager::StartAt(const Sound& sound, const Vector3& position, float delay,
                                                     bool loop, SoundCallback callback) {
    auto instance = std::make_shared<SoundInstance>(position);
    // A record from outside the table may be destroyed while its sound still plays, so the
    // instance keeps a copy and everything below uses that.
    const Sound* record = Owns(sound) ? &sound : instance->Adopt(sound);
    // Fixed at the start: a volume of 0.5 and a relative volume of 0.8 give 0.4, and a later
    // SetVolume does not reach this instance.
    instance->targetVolume = volume * record->relativeVolume;
    instance->delay = delay;
    // The instance stores onDone, so a shared pointer captured there would make it keep itself
    // alive.
    std::weak_ptr<SoundInstance> weak = instance;
    instance->onDone = [weak, record, callback = std::move(callback)](const SoundReference*) {
        // Killing first takes the instance off the live list before the caller's code runs. The
        // second Kill, in ReportEnd, then returns at once. ReportEnd holds its own reference, so
        // an adopted record survives until the callback is over.
        if (auto self = weak.lock()) self->Kill();
        if (callback) callback(record);
    };
    // With a null variant the instance finds no clip when it begins, and reports its end straight
    // away.
    instance->sound = record->GetReference();
    return Launch(std::move(instance), loop);
}

std::shared_ptr<SoundInstance> SoundManager::StartAt(const SoundReference& reference, const Vector3& position,
                                                     float delay, bool loop, ReferenceCallback callback) {
    auto instance = std::make_shared<SoundInstance>(position);
    const SoundReference* record = Owns(reference) ? &reference : instance->Adopt(reference);
    // A lone variant has no relative volume of its own; it still follows the player's sound volume.
    instance->targetVolume = volume;
    instance->delay = delay;
    std::weak_ptr<SoundInstance> weak = instance;
    instance->onDone = [weak, callback = std::move(callback)](const SoundReference* played) {
        if (auto self = weak.lock()) self->Kill();
        // This is the instance's own variant pointer, so for a reference outside the table the
        // callback sees the adopted copy, not the caller's object.
        if (callback) callback(played);
    };
    instance->sound = record;
    return Launch(std::move(instance), loop);
}

std::shared_ptr<SoundInstance> SoundManager::Launch(std::shared_ptr<SoundInstance> instance, bool loop) {
    // Listed before Play, because a sound without delay and without a clip ends inside that call.
    // Its Remove must find the entry; if it were added afterwards, a dead instance would stay in
    // the list.
    activeSounds.push_back(instance);
    // No fade is asked for, so the fade time of 1 has no effect.
    instance->Play(loop, false, 1);
    return instance->Destroyed() ? nullptr : instance;
}

void SoundManager::StopAll(bool kill) {
    // Kill erases from activeSounds, which would invalidate a walk over the list itself.
    const auto live = activeSounds;
    for (const auto& instance : live) {
        // Instances still waiting out their delay are not playing yet, so they are passed over and
        // keep their timer.
        if (!instance->Source().IsPlaying()) continue;
        if (kill) {
            instance->Kill();
        } else {
            instance->Stop(false, 0);
        }
    }
}

void SoundManager::Update(double deltaSeconds) {
    const auto live = activeSounds;  // instances end, and callbacks start new ones, during the walk
    // Instances killed earlier in the same walk return at once through their destroyed flag, and
    // those started by a callback get their first update next frame.
    for (const auto& instance : live) instance->Update(deltaSeconds);
}

void SoundManager::Remove(const SoundInstance& instance) {
    // This may drop the list's last reference to the instance; Kill holds one of its own so that
    // it can finish.
    std::erase_if(activeSounds, [&](const auto& live) { return live.get() == &instance; });
}

}  // namespace Quarvel::Audio::Sounds
