// UiScene: reading a scene file and assembling its windows.
#include "platform/ui/UiScene.h"

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Theme.h"

#include <algorithm>

namespace Platform {

using nlohmann::json;

// Builds a scene in a fixed order: canvas settings, theme, main window, then the listed windows,
// each attached under a parent found from the main window. Problems gather in one error list, and
// loading goes on wherever the rest can still be built. Only an unreadable document or a main
// window that is missing or fails to build ends it early. Window later finds nodes through the
// weak references stored here.
bool UiScene::Load(const std::string& sceneFile, std::string uiFolder) {
    if (uiFolder.empty()) uiFolder = Paths::Asset("ui");
    errors.clear();
    auto document = LayoutLoader::ReadJson(sceneFile, errors);
    if (!document) return false;
    if (!document->is_object()) {
        errors.push_back(sceneFile + ": expected a scene object");
        return false;
    }
    name = document->value("scene", std::string());
    Vec2 reference{1080, 1920};
    float match = 0;
    std::string problem;
    if (document->contains("referenceResolution") &&
        !ReadValue((*document)["referenceResolution"], reference, problem)) {
        errors.push_back(sceneFile + ": referenceResolution: " + problem);
    }
    if (document->contains("matchWidthOrHeight") &&
        !ReadValue((*document)["matchWidthOrHeight"], match, problem)) {
        errors.push_back(sceneFile + ": matchWidthOrHeight: " + problem);
    }
    bool turns = false;
    if (document->contains("turnsWithScreen") && !ReadValue((*document)["turnsWithScreen"], turns, problem)) {
        errors.push_back(sceneFile + ": turnsWithScreen: " + problem);
    }
    canvas.SetReferenceResolution(reference, match, turns);

    // Every window of the scene reads the one theme; without it, layouts still load as far as they can.
    theme = Theme::ForFolder(uiFolder);
    // The theme is shared and const, so its errors are copied into this scene's list. They count
    // towards the result: a fault in the theme alone makes Load return false.
    errors.insert(errors.end(), theme->Errors().begin(), theme->Errors().end());
    theme->Check(errors);

    if (!document->contains("mainWindow")) {
        errors.push_back(sceneFile + ": mainWindow: missing");
        return false;
    }
    LoadContext context;
    context.file = sceneFile;
    context.window = "main window";
    context.errors = &errors;
    context.theme = theme.get();
    auto main = LayoutLoader::BuildNode((*document)["mainWindow"], context, "");
    if (!main) return false;
    // These steps were queued while the nodes were being built, so they wait until the main
    // window's tree is complete. They run before any listed window is attached.
    for (auto& resolve : context.deferred) resolve();
    // The main window is the windows' parent and always fills the canvas.
    Node& mainNode = canvas.Root().AddChild(std::move(main));
    mainWindow = mainNode;

    const json list = document->value("windows", json::array());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        const std::string where = sceneFile + ": windows[" + std::to_string(i) + "]";
        if (!entry.is_object() || !entry.contains("file") || !entry["file"].is_string()) {
            errors.push_back(where + ": expected {\"file\": PATH, \"parent\": PATH}");
            continue;
        }
        LoadedWindow window =
            LayoutLoader::LoadWindowFile(uiFolder + "/" + entry["file"].get<std::string>(), theme.get());
        // Errors are taken over before the root is tested, so a file that produced no window still
        // reports why.
        errors.insert(errors.end(), window.errors.begin(), window.errors.end());
        if (!window.root) continue;
        const std::string parentPath = entry.value("parent", std::string("."));
        Node* parent = mainNode.Find(parentPath);
        if (!parent) {
            errors.push_back(where + ": window " + window.id + ": parent \"" + parentPath + "\" not found");
            // The window's root is still owned by the local variable here, so skipping the entry
            // destroys it.
            continue;
        }
        // Only window ids count: a node inside another window may carry the same name.
        const bool taken = std::any_of(windows.begin(), windows.end(),
                                       [&](const auto& loaded) { return loaded.first == window.id; });
        // A repeated id is reported but the window is attached all the same. Window returns the
        // first live entry with that id.
        if (taken) errors.push_back(where + ": window " + window.id + ": id used twice");
        Node& added = parent->AddChild(std::move(window.root));
        windows.emplace_back(window.id, added);
        ids.push_back(window.id);
    }
    for (const auto& e : errors) Log::Error("UI layout: {}", e);
    return errors.empty();
}

Node* UiScene::Window(std::string_view id) const {
    for (const auto& [windowId, node] : windows) {
        // An entry whose node is gone is passed over, so the search can still reach a later entry
        // with the same id or a node of that name under the main window.
        if (windowId == id && node) return node.Get();
    }
    Node* main = mainWindow.Get();
    if (!main) return nullptr;
    if (main->Name() == id) return main;
    return main->FindDescendant(id);
}

}  // namespace Platform
