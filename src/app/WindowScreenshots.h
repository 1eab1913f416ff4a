// WindowScreenshots: a picture of every window of a loaded UI scene, for looking at the layouts
// without clicking through them (--screenshot DIR, and the screenshot test). Each window is opened
// on its own, as the game opens it, and drawn once its entry animation has run; the message box is
// shown over the start screen with its longest texts, the main menu with a sample player.
#pragma once

#include "platform/render/FrameLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiScene.h"

#include <filesystem>
#include <string>
#include <vector>

// Writes <dir>/<prefix><window id>.png for every window of the scene; returns the files it could
// not write. Runs frames on the loop, so call it before the game's own frames start.
std::vector<std::string> WriteWindowScreenshots(Platform::UiScene& scene, Platform::FrameLoop& loop,
                                                Platform::Renderer& renderer,
                                                const std::filesystem::path& dir,
                                                const std::string& prefix = "");
