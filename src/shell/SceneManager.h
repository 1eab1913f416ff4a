// SceneManager: loads scenes by name or number from the SceneList and runs a callback once the scene
// has loaded. The loading itself is the platform's: a loader starts it in the background and reports
// the finished scene through OnSceneLoaded. Main thread only.
#pragma once

#include "shell/SceneList.h"

#include <functional>
#include <string>

namespace Quarvel::Scenes {

class SceneManager {
  public:
    // Starts loading the scene in the background, replacing the current one; the loader calls
    // OnSceneLoaded(scene.id) once it is in place.
    using Loader = std::function<void(const SceneReference& scene)>;

    static SceneManager& Instance();

    void SetLoader(Loader value) { loader = std::move(value); }
    // The scene the platform has active now (at launch: the first scene); CurrentScene follows it.
    void SetActiveScene(int id);
    int ActiveScene() const { return activeScene; }

    void LoadLevel(const std::string& name, std::function<void()> onDone = nullptr);
    void LoadLevel(int id, std::function<void()> onDone = nullptr);
    // The platform's report that a scene has finished loading.
    void OnSceneLoaded(int id);

    SceneReference CurrentScene;

  private:
    Loader loader;
    int activeScene = -1;
    std::function<void()> pending;
};

}  // namespace Quarvel::Scenes
