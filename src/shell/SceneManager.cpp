// SceneManager: scene loads by name or number, and their completion callbacks.
#include "shell/SceneManager.h"

#include "platform/core/Log.h"

#include <utility>

using Platform::Log;

namespace Quarvel::Scenes {

// Resolves a scene through the SceneList, hands it to the loader and keeps the completion callback
// in pending until OnSceneLoaded reports that scene.
SceneManager& SceneManager::Instance() {
    static SceneManager manager;
    return manager;
}

void SceneManager::SetActiveScene(int id) {
    activeScene = id;
    if (auto* list = SceneList::Instance()) {
        if (auto scene = list->GetSceneByID(id)) CurrentScene = *scene;
    }
}

void SceneManager::LoadLevel(const std::string& name, std::function<void()> onDone) {
    auto* list = SceneList::Instance();
    if (!list) {
        Log::Error("SceneList was null");
        return;
    }
    auto scene = list->GetSceneByName(name);
    if (!scene) {
        Log::Error("Failed to load Scene {} as it does not exist!", name);
        return;
    }
    Log::Info("Attempting to Load Level: {}(ID: {})", scene->name, scene->id);
    LoadLevel(scene->id, std::move(onDone));
}

void SceneManager::LoadLevel(int id, std::function<void()> onDone) {
    // There is one slot: a new callback replaces a waiting one, while a call without a callback
    // leaves it in place.
    if (onDone) pending = std::move(onDone);
    auto* list = SceneList::Instance();
    if (!list) {
        Log::Error("SceneList was null");
        return;
    }
    auto scene = list->GetSceneByID(id);
    if (!scene) return;
    CurrentScene = *scene;
    if (scene->id == activeScene) {
        // The slot is emptied before the callback runs, so the callback can call LoadLevel and
        // store the next one, as BaseStartup does.
        if (auto done = std::exchange(pending, nullptr)) done();
        return;
    }
    if (!loader) {
        Log::Error("Failed to load Scene {}: no scene loader", scene->name);
        return;
    }
    loader(*scene);
}

void SceneManager::OnSceneLoaded(int id) {
    activeScene = id;
    // After requests for scenes 3 and 5, a report for 3 updates activeScene but leaves the
    // callback waiting for 5.
    if (id != CurrentScene.id) return;
    if (auto done = std::exchange(pending, nullptr)) done();
}

}  // namespace Quarvel::Scenes
