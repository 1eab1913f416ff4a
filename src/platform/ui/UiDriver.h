// UiDriver: drives the UI as a person would, for tests, scripts and the autoplay bot. Paths start
// with a window id: "MainMenu/TopBar/Gems". Clicks and typing go through the same hit testing and
// routing as real taps, so a covered, hidden or disabled button does not react.
#pragma once

#include "platform/ui/Canvas.h"
#include "platform/ui/Node.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class UiScene;

class UiDriver {
  public:
    using WindowLookup = std::function<Node*(std::string_view id)>;

    explicit UiDriver(UiScene& scene);
    UiDriver(Canvas& canvas, WindowLookup windows);

    Node* Find(std::string_view path) const;
    // Active in the hierarchy and not faded out completely.
    bool IsVisible(std::string_view path) const;
    // The node's own label text (tags removed), or its text input's text, or the first label below it.
    std::optional<std::string> Text(std::string_view path) const;
    // Taps the node's centre. Empty on success, else why the tap could not reach it.
    std::string Click(std::string_view path);
    // Taps the text input at path (focusing it) and types the text.
    std::string Type(std::string_view path, const std::string& text);

    static constexpr int tapPointer = 9;  // a finger of its own, so the mouse's hover stays put

  private:
    Canvas& canvas;
    WindowLookup windows;
};

}  // namespace Platform
