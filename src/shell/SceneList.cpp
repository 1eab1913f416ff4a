// SceneList: the one catalogue of scenes and its lookups.
#include "shell/SceneList.h"

namespace Quarvel::Scenes {

// Owns the installed scene catalogue in one function-local slot that Instance, Install and Remove
// share. A pointer from Instance is valid only until the next Install or Remove.
std::unique_ptr<SceneList>& SceneList::Slot() {
    static std::unique_ptr<SceneList> list;
    return list;
}

SceneList* SceneList::Instance() {
    return Slot().get();
}

SceneList& SceneList::Install(std::vector<SceneReference> scenes) {
    Slot() = std::make_unique<SceneList>(std::move(scenes));
    return *Slot();
}

void SceneList::Remove() {
    Slot().reset();
}

// Returns a copy, so the result stays usable after the catalogue is replaced.
std::optional<SceneReference> SceneList::GetSceneByName(std::string_view name) const {
    for (const auto& scene : scenes)
        if (scene.name == name) return scene;
    return std::nullopt;
}

std::optional<SceneReference> SceneList::GetSceneByID(int id) const {
    for (const auto& scene : scenes)
        if (scene.id == id) return scene;
    return std::nullopt;
}

bool SceneList::HasScene(int id) const {
    return GetSceneByID(id).has_value();
}

}  // namespace Quarvel::Scenes
