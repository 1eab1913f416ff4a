// SceneLoader: the platform's scene loading for the scene manager. A UI scene is read from its layout
// file into the client's one canvas; the manager and menu scenes carry no layout. Loading replaces
// the current scene: every top-level node without DontDestroy goes. The load runs on the next frame
// and reports its scene to the scene manager when done.
#pragma once

#include "shell/SceneList.h"

#include "platform/ui/UiScene.h"

#include <map>
#include <string>

class SceneLoader {
  public:
    // layouts: scene name to its file under assets/ui/scenes.
    SceneLoader(Platform::UiScene& scene, std::map<std::string, std::string> layouts)
        : scene(scene), layouts(std::move(layouts)) {}

    // The scene catalogue of the build.
    static std::vector<Quarvel::Scenes::SceneReference> Catalogue();
    // A phone's status bar and gesture bar, in proportion to the canvas's screen: its safe area.
    static void SimulatePhoneBars(Platform::Canvas& canvas);
    // Installs this loader in the scene manager, with the catalogue and the boot scene active.
    void Install();
    void Load(const Quarvel::Scenes::SceneReference& reference);

  private:
    void LoadNow(const Quarvel::Scenes::SceneReference& reference);

    Platform::UiScene& scene;
    std::map<std::string, std::string> layouts;
    bool uiLoaded = false;
};
