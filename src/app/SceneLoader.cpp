// SceneLoader: scenes into the canvas, one frame after they were asked for.
#include "app/SceneLoader.h"

#include "shell/DontDestroy.h"
#include "shell/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Paths.h"

using Platform::Log;
using Quarvel::Scenes::SceneManager;
using Quarvel::Scenes::SceneReference;

// Each entry pairs a scene name with its id; Install makes id 0, Boot, the active one.
std::vector<SceneReference> SceneLoader::Catalogue() {
    return {{"Boot", 0}, {"Managers", 1}, {"mobile", 2}, {"tablet", 3}, {"desktop", 4}, {"Menu", 5}};
}

// On a screen 1000 units high the top bar takes 40 and the bottom bar 20, which leaves a safe area
// 940 high starting at 40.
void SceneLoader::SimulatePhoneBars(Platform::Canvas& canvas) {
    const Platform::Vec2 screen = canvas.ScreenSize();
    const float top = screen.y * 0.04f;
    const float bottom = screen.y * 0.02f;
    canvas.SetSafeArea({0, top, screen.x, screen.y - top - bottom});
}

void SceneLoader::Install() {
    Quarvel::Scenes::SceneList::Install(Catalogue());
    auto& manager = SceneManager::Instance();
    manager.SetActiveScene(0);
    manager.SetLoader([this](const SceneReference& reference) { Load(reference); });
}

void SceneLoader::Load(const SceneReference& reference) {
    // The reference is captured by copy, since the caller's may be gone when the task runs; the
    // loader itself must still exist then.
    Platform::MainThreadQueue::Instance().Post([this, reference] { LoadNow(reference); });
}

void SceneLoader::LoadNow(const SceneReference& reference) {
    for (const auto& child : scene.GetCanvas().Root().Children()) {
        if (!Quarvel::Scenes::DontDestroy::Marked(*child)) child->Destroy();
    }
    if (auto layout = layouts.find(reference.name); layout != layouts.end()) {
        if (uiLoaded) {
            Log::Error("A UI scene is loaded already, {} is not loaded", reference.name);
        } else {
            // Set before loading and not reset, so a layout that loads with errors still blocks a
            // second one.
            uiLoaded = true;
            if (!scene.Load(Platform::Paths::Asset("ui/scenes/" + layout->second)))
                Log::Error("UI scene {} loaded with {} errors", reference.name, scene.Errors().size());
        }
    }
    // Reached on every path, so scenes without a layout and refused ones are reported as loaded
    // too.
    SceneManager::Instance().OnSceneLoaded(reference.id);
}
