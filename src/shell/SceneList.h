// SceneList: the catalogue of the scenes in the build, by name and number. There is one at a time: a
// newer list replaces (and destroys) the older one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvel::Scenes {

struct SceneReference {
    std::string name;
    int id = -1;
};

class SceneList {
  public:
    explicit SceneList(std::vector<SceneReference> scenes) : scenes(std::move(scenes)) {}

    // The installed catalogue, or none.
    static SceneList* Instance();
    // Makes this catalogue the one in use; the previous one is destroyed.
    static SceneList& Install(std::vector<SceneReference> scenes);
    static void Remove();

    // Linear searches: the first match wins.
    std::optional<SceneReference> GetSceneByName(std::string_view name) const;
    std::optional<SceneReference> GetSceneByID(int id) const;
    bool HasScene(int id) const;

    std::vector<SceneReference> scenes;

  private:
    static std::unique_ptr<SceneList>& Slot();
};

}  // namespace Quarvel::Scenes
