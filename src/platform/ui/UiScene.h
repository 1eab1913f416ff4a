// UiScene: one UI scene (mobile, tablet or desktop) loaded from assets/ui/scenes/<name>.json into a
// canvas: the canvas settings, the main window and the windows assembled under it.
//
//   {"scene": "mobile", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0,
//    "mainWindow": NODE,
//    "windows": [{"file": "windows/MainMenu.json", "parent": "MainSafeArea"}, ...]}
//
// "turnsWithScreen": true scales a sideways screen by the same side of the device as an upright one.
// Window files are relative to the UI folder (assets/ui); "parent" is a path from the main window
// (it may lead into a window assembled before). Windows keep the order of the list. The scene's
// windows share the theme <uiFolder>/Theme.json.
#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"
#include "platform/ui/Theme.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class UiScene {
  public:
    UiScene() = default;
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    // Loads a scene file; uiFolder defaults to the shipped assets/ui. Returns true when there were
    // no errors. What could be read is in the canvas either way.
    bool Load(const std::string& sceneFile, std::string uiFolder = "");
    const std::vector<std::string>& Errors() const { return errors; }

    Canvas& GetCanvas() { return canvas; }
    Node* MainWindow() const { return mainWindow.Get(); }
    // A window by id: first the assembled windows, then any node of that name under the main window.
    Node* Window(std::string_view id) const;
    const std::vector<std::string>& WindowIds() const { return ids; }
    const std::string& Name() const { return name; }
    // The theme the scene was read with (also for colours code sets later).
    const Theme& GetTheme() const { return *theme; }

  private:
    std::shared_ptr<const Theme> theme = std::make_shared<Theme>();
    Canvas canvas;
    WeakRef<Node> mainWindow;
    std::vector<std::pair<std::string, WeakRef<Node>>> windows;
    std::vector<std::string> ids;
    std::vector<std::string> errors;
    std::string name;
};

}  // namespace Platform
