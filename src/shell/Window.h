// Window: the base of every screen. A window is a behaviour on the root node of its layout, placed in
// the window tree under the main window; UIManager opens and closes it by id. A screen derives from
// it and overrides the hooks it needs (see README.md, "Windows").
#pragma once

#include "effects/TweenSlot.h"
#include "platform/tween/Ease.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarvel::UI {

class Window : public Platform::Component<Window> {
  public:
    Window() = default;
    // A copy keeps the designer's id only; it joins a tree and gets set up like any new window.
    Window(const Window& other) : Component(other), id(other.id) {}

    // ---- Virtual operations, in slot order
    // Run right after the window's object is deactivated.
    virtual void OnWindowClosed() {}
    // Run right after the window's object is activated; most screens render themselves here.
    virtual void OnWindowOpened() {}
    // The window's own animation when it opens; calls onDone when finished (the base: at once).
    virtual void EntryAnimation(float fadeTime, std::function<void()> onDone);
    // The window's own animation when it closes; calls onDone when finished (the base: at once).
    virtual void ExitAnimation(float fadeTime, std::function<void()> onDone);
    // Run once by Setup.
    virtual void OnInitialized() {}
    // Run every frame while the window's object is active.
    virtual void UIUpdate() {}
    // Activates or deactivates the window's object, then runs OnWindowOpened or OnWindowClosed.
    virtual void SetState(bool state);
    // Animates the opacity from `from` to `to` over time seconds on real time (a game time scale does
    // not slow it); a new fade stops the running one. Already at `to`: onDone at once. A fade out lets
    // taps through to what lies beneath at once, as the window is on its way out. A fade to where the
    // running one goes leaves it running (onDone joins it); one turned back goes on from where the
    // opacity is, at the same pace.
    virtual void Fade(float time, float from, float to, std::function<void()> onDone = nullptr);
    // Closes (opens) the window the way it was last toggled; usable as a button action.
    virtual void CloseWindow();
    virtual void OpenWindow();

    // ---- Tree and state
    // Opacity above 0 and the object and everything above it active.
    bool Active();
    // On its way out: a fade out under way (or shown no more). Such a window is still Active while
    // it fades, but no longer counts as open.
    bool Closing() const { return closing; }
    // An opacity animation under way.
    bool Fading() const { return fadeTweener.IsActive(); }
    // Once: takes the window's opacity group (adding one if missing) and runs OnInitialized.
    void Setup();
    // The window with that id among the children, depth first.
    Window* FindChild(std::string_view childId) const;
    // Rebuilds children from the direct child objects that carry a window; recursive goes down.
    void UpdateChildren(bool recursive);
    // Opacity 0 and object inactive, without hooks; recursive does the same below.
    void Reset(bool recursive);
    // Whether comparison is an ancestor of this window, the main window not counted.
    bool IsRelated(const Window* comparison) const;
    // Opacity now, and stops a fade under way.
    void SetOpacity(float alpha);
    float Opacity();

    void Update(double seconds) override;

    std::string id;  // set by the designer; empty means the node's name
    Platform::WeakRef<Window> parent;
    std::vector<Platform::WeakRef<Window>> children;
    Platform::WeakRef<Platform::OpacityGroup> canvas;
    bool lastFadeSet = false;
    float lastFadeTime = 0;
    TweenSlot fadeTweener;
    bool setup = false;
    bool blocksTaps = true;  // what the layout set on the opacity group, given back on every opening
    bool closing = false;
    float fadeTarget = -1;                           // where the running fade goes
    std::vector<std::function<void()>> fadeWaiters;  // run when it gets there

  protected:
    // Lets taps through (closing) or takes them as the layout says (opening, or shown at once).
    void PassTaps(bool closing);

    // The opening and closing animations of the zooming and sliding windows: one property of the box
    // (scale or position) from `from` to `to` on real time, one run at a time in `slot`, ended with the
    // window. onDone runs at the end, or at once when there is no box. A run that turns one under way
    // back starts where the box is, at the same pace.
    void AnimateBox(const Platform::WeakRef<Platform::Node>& box,
                    Platform::Vec2 (Platform::Node::*get)() const,
                    void (Platform::Node::*set)(Platform::Vec2), Platform::Vec2 from, Platform::Vec2 to,
                    float time, Platform::Ease ease, TweenSlot& slot, std::function<void()> onDone);

  private:
    void FadeEnded();
};

}  // namespace Quarvel::UI
