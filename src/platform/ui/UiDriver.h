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
#include <vector>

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

    // One text a person can read on the screen: a label's text, a text input's text or, while it is
    // empty, its placeholder.
    struct ShownText {
        Node* node = nullptr;
        std::string text;
    };
    // Every visible text, in tree order (drawing order).
    std::vector<ShownText> VisibleTexts() const;
    // Taps the visible, enabled element whose label or placeholder reads exactly TEXT; when several
    // do, the top-most one that a tap reaches. Empty on success, else why, naming the texts shown.
    std::string ClickText(const std::string& text);
    // Types into whichever text input has the focus.
    std::string TypeFocused(const std::string& text);
    // Presses a key by name: Return (or Enter), Tab, Escape, Back, Backspace.
    std::string PressKey(std::string_view name);
    // A visible text reading exactly TEXT (or, with anywhere, containing it).
    bool TextShown(const std::string& text, bool anywhere = false) const;
    // The visible tree as JSON lines: path, kind, text, visible, enabled, rectangle.
    std::string Dump() const;
    // "a", "b", ... for failure messages (cut short when long).
    std::string ShownTextsSummary() const;

    static constexpr int tapPointer = 9;  // a finger of its own, so the mouse's hover stays put

  private:
    // Taps a node's centre if a finger there would reach it: the topmost hit-testable element under the
    // point is the node or inside it, or the node is part of the button that element belongs to.
    std::string TapNode(Node& tapped);

    Canvas& canvas;
    WindowLookup windows;
};

}  // namespace Platform
