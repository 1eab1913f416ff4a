// ShippedScreen: one of the game's window layouts from assets/ui, set up as a phone shows it: a
// 1080 × 1920 reference width-matched on the real screen, under a safe-area node with a status bar
// and a gesture bar, as the client's start-up does for a simulated phone.
#pragma once

#include "BenchReport.h"

#include "app/GameComponents.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/SafeArea.h"

#include <cstdio>
#include <string>

namespace Bench {

// The window's root under the canvas, or null (with the loader's problems on stderr).
inline Platform::Node* LoadShippedScreen(Platform::Canvas& canvas, const std::string& window, int width,
                                         int height) {
    // Every component the shipped windows use, as the client registers them.
    static const bool registered = [] {
        RegisterGameComponents();
        return true;
    }();
    (void)registered;
    canvas.SetReferenceResolution({1080, 1920}, 0);
    canvas.SetScreenSize(width, height);
    const float top = static_cast<float>(height) * 0.04f, bottom = static_cast<float>(height) * 0.02f;
    canvas.SetSafeArea({0, top, static_cast<float>(width), static_cast<float>(height) - top - bottom});
    Platform::Node& safeArea = canvas.Root().CreateChild("MainSafeArea");
    safeArea.Stretch();
    safeArea.AddComponent<Platform::SafeArea>();

    auto loaded = Platform::LayoutLoader::LoadWindowFile(SourceFile("assets/ui/windows/" + window + ".json"));
    for (const auto& error : loaded.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!loaded.root || !loaded.errors.empty()) return nullptr;
    Platform::Node& root = safeArea.AddChild(std::move(loaded.root));
    canvas.Layout();
    return &root;
}

}  // namespace Bench
