// Window: hooks, opacity fades and the window tree.
#include "shell/Window.h"

#include "shell/UIManager.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenScheduler.h"
#include "platform/ui/Node.h"

#include <cmath>
#include <exception>

namespace Quarvel::UI {

void Window::EntryAnimation(float /*fadeTime*/, std::function<void()> onDone) {
    if (onDone) onDone();
}

void Window::ExitAnimation(float /*fadeTime*/, std::function<void()> onDone) {
    if (onDone) onDone();
}

void Window::SetState(bool state) {
    GetNode().SetActive(state);
    // A screen whose hook throws must not leave the toggle half done.
    try {
        if (state) {
            OnWindowOpened();
        } else {
            OnWindowClosed();
        }
    } catch (const std::exception& e) {
        Platform::Log::Error("Window {} failed in {}: {}", id, state ? "OnWindowOpened" : "OnWindowClosed",
                             e.what());
    }
}

void Window::Fade(float time, float from, float to, std::function<void()> onDone) {
    Setup();
    PassTaps(to <= 0);
    const bool running = fadeTweener.IsActive();
    if (running && fadeTarget == to) {
        // The same toggle again (a second tap on a close button): starting over would flash the
        // window back and end it later; the fade under way ends for both.
        if (onDone) fadeWaiters.push_back(std::move(onDone));
        return;
    }
    // Whatever waited for a fade the other way waits no more: that fade is stopped.
    fadeWaiters.clear();
    fadeTarget = -1;
    const float now = canvas->Alpha();
    if (now == to) {
        // A fade the other way started this frame has not moved the opacity yet; left running, it
        // would end the window that is being shown again.
        fadeTweener.Kill();
        if (onDone) onDone();
        return;
    }
    // Reduced motion: the fade is a cut, and the toggle finishes within this frame.
    if (Platform::TweenScheduler::Instance().ReduceMotion()) {
        fadeTweener.Kill();
        canvas->SetAlpha(to);
        if (onDone) onDone();
        return;
    }
    if (running && from != to) {
        // Turned back halfway (closed while it opens, or opened while it closes): jumping to `from`
        // would flash it; it goes the rest of the way in the time that part takes.
        time *= std::abs(to - now) / std::abs(to - from);
        from = now;
    }
    canvas->SetAlpha(from);
    fadeTarget = to;
    if (onDone) fadeWaiters.push_back(std::move(onDone));
    auto tween = Platform::TweenScheduler::Instance()
                     .To(from, to, time,
                         [group = canvas](const float& alpha) {
                             if (auto* g = group.Get()) g->SetAlpha(alpha);
                         })
                     .SetTimeMode(Platform::TimeMode::Real)
                     .Link(Lifetime())
                     .OnComplete([self = Platform::WeakRef<Window>(this)] {
                         if (Window* window = self.Get()) window->FadeEnded();
                     });
    fadeTweener.Replace(tween);
}

void Window::FadeEnded() {
    fadeTarget = -1;
    auto waiters = std::move(fadeWaiters);
    fadeWaiters.clear();
    for (auto& waiter : waiters) waiter();
}

void Window::CloseWindow() {
    UIManager::Instance().ToggleWindow(this, false, DisableMode::None, lastFadeSet, lastFadeTime);
}

void Window::OpenWindow() {
    UIManager::Instance().ToggleWindow(this, true, DisableMode::None, lastFadeSet, lastFadeTime);
}

bool Window::Active() {
    Setup();
    return canvas->Alpha() > 0 && GetNode().ActiveInHierarchy();
}

void Window::Setup() {
    if (setup) return;
    setup = true;
    if (id.empty()) id = GetNode().Name();
    canvas = GetNode().GetComponent<Platform::OpacityGroup>();
    if (!canvas) canvas = GetNode().AddComponent<Platform::OpacityGroup>();
    blocksTaps = canvas->blocksRaycasts;
    try {
        OnInitialized();
    } catch (const std::exception& e) {
        Platform::Log::Error("Window {} failed in OnInitialized: {}", id, e.what());
    }
}

Window* Window::FindChild(std::string_view childId) const {
    for (const auto& child : children) {
        Window* window = child.Get();
        if (!window) continue;
        if (window->id == childId) return window;
        if (Window* below = window->FindChild(childId)) return below;
    }
    return nullptr;
}

void Window::UpdateChildren(bool recursive) {
    children.clear();
    for (const auto& node : GetNode().Children()) {
        Window* child = node->GetComponent<Window>();
        if (!child) continue;
        child->parent = this;
        child->Setup();
        children.emplace_back(child);
        if (recursive) child->UpdateChildren(true);
    }
}

void Window::Reset(bool recursive) {
    SetOpacity(0);
    GetNode().SetActive(false);
    if (!recursive) return;
    for (const auto& child : children) {
        if (Window* window = child.Get()) window->Reset(true);
    }
}

bool Window::IsRelated(const Window* comparison) const {
    if (!comparison) return false;
    // The main window is the one window without a parent: the walk stops below it.
    for (const Window* w = parent.Get(); w && w->parent; w = w->parent.Get()) {
        if (w == comparison) return true;
    }
    return false;
}

void Window::SetOpacity(float alpha) {
    Setup();
    fadeTweener.Kill();
    fadeWaiters.clear();
    fadeTarget = -1;
    PassTaps(alpha <= 0);
    canvas->SetAlpha(alpha);
}

void Window::PassTaps(bool closing) {
    // A closing window fades for a while; a tap meant for the screen beneath must not land on it.
    this->closing = closing;
    canvas->blocksRaycasts = closing ? false : blocksTaps;
}

float Window::Opacity() {
    Setup();
    return canvas->Alpha();
}

void Window::Update(double /*seconds*/) {
    UIUpdate();
}

void Window::AnimateBox(const Platform::WeakRef<Platform::Node>& box,
                        Platform::Vec2 (Platform::Node::*get)() const,
                        void (Platform::Node::*set)(Platform::Vec2), Platform::Vec2 from, Platform::Vec2 to,
                        float time, Platform::Ease ease, TweenSlot& slot, std::function<void()> onDone) {
    Platform::Node* node = box.Get();
    if (!node) {
        if (onDone) onDone();
        return;
    }
    if (Platform::TweenScheduler::Instance().ReduceMotion()) {
        slot.Kill();
        (node->*set)(to);
        if (onDone) onDone();
        return;
    }
    if (slot.IsActive() && from != to) {
        const Platform::Vec2 now = (node->*get)();
        time *= (to - now).Length() / (to - from).Length();
        from = now;
    }
    (node->*set)(from);
    auto tween = Platform::TweenScheduler::Instance()
                     .To(from, to, time,
                         [box, set](const Platform::Vec2& value) {
                             if (auto* n = box.Get()) (n->*set)(value);
                         })
                     .SetEase(ease)
                     .SetTimeMode(Platform::TimeMode::Real)
                     .Link(Lifetime());
    if (onDone) tween.OnComplete(std::move(onDone));
    slot.Replace(tween);
}

}  // namespace Quarvel::UI
