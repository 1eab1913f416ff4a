// LayoutLoader: builds node trees from the layout files under assets/ui.
//
// A window file: {"window": "MainMenu", "root": NODE}. A node:
//   {"name": "TopBar", "active": true,
//    "anchors": "top" (a preset) or "anchorMin": [0, 1], "anchorMax": [1, 1],
//    "pivot": [0.5, 1], "position": [0, 0], "size": [0, 160]   (or "offsetMin"/"offsetMax"),
//    "scale": [1, 1], "rotation": 0,
//    "components": [{"type": "Image", "color": "#22205A", "cornerRadius": 24}, ...],
//    "children": [NODE, ...]}
// or a piece of the theme: {"piece": "PrimaryButton", "name": ..., layout members, "text": "Play",
//    "texts": {"Child/Path": TEXT}, "components": [...merged by type], "children": [...appended]}.
// Colours may be theme names ("@primary"); a component may take a theme "style".
// Component fields are those of the type's binding table (ComponentRegistry); references are node
// paths relative to the window root. Every problem is collected, each naming file, window and field;
// a window with problems still loads as far as it could be read.
#pragma once

#include "platform/ui/ComponentRegistry.h"
#include "platform/ui/Node.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct LoadedWindow {
    std::string id;
    std::unique_ptr<Node> root;
    std::vector<std::string> errors;
};

class LayoutLoader {
  public:
    // theme: what "@colour", "style" and "piece" name; the shipped theme when null.
    static LoadedWindow LoadWindowFile(const std::string& path, const Theme* theme = nullptr);
    // file names the source in error messages.
    static LoadedWindow ParseWindow(const nlohmann::json& document, const std::string& file,
                                    const Theme* theme = nullptr);
    // One node tree read in the given context (its references resolve against context.windowRoot).
    static std::unique_ptr<Node> BuildNode(const nlohmann::json& node, LoadContext& context,
                                           const std::string& where);
    // Reads a JSON file; a missing or broken file gives nothing and an error.
    static std::optional<nlohmann::json> ReadJson(const std::string& path, std::vector<std::string>& errors);
};

}  // namespace Platform
