// AccountShellWindow: the way back, and the small form helpers the account screens share.
#include "social/AccountShellWindow.h"

#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ScrollView.h"
#include "shell/UIManager.h"

// Gives the account screens a way back, a time limit on server requests and helpers for wiring and
// reading form fields. Await starts the clock and numbers the request, UIUpdate compares the clock
// with the limit, and either Answered or the limit stops it. The helpers look their weak
// references up when they run, so a part that is absent is skipped instead of being dereferenced.
void AccountShellWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    OnClick(backButton, [this] { Back(); });
}

void AccountShellWindow::UIUpdate() {
    if (waitingSince < 0) return;
    if (Platform::Time::Instance().UnixMillis() - waitingSince < answerTimeoutMillis) return;
    // Stopped before the call, so OnNoAnswer runs once per wait and may itself start a new one
    // with Await. The request number stays as it is, so a late reply still passes IsCurrent until
    // the next Await.
    waitingSince = -1;
    OnNoAnswer();
}

std::uint64_t AccountShellWindow::Await() {
    waitingSince = Platform::Time::Instance().UnixMillis();
    return ++requests;
}

void AccountShellWindow::Back() {
    Quarvel::UI::UIManager::Instance().ToggleWindow(backWindow, true, Quarvel::UI::DisableMode::Others, true,
                                                    fadeTime);
}

void AccountShellWindow::OnClick(const Platform::WeakRef<Platform::Button>& button,
                                 std::function<void()> action) {
    if (auto* b = button.Get()) {
        // Clearing first keeps one click from running the action twice when a button is wired
        // again.
        b->onClick.RemoveAll();
        b->onClick.Add(std::move(action));
    }
}

void AccountShellWindow::OnSubmit(const Platform::WeakRef<Platform::TextInput>& input,
                                  std::function<void()> action) {
    if (auto* i = input.Get()) {
        i->onSubmit.RemoveAll();
        i->onSubmit.Add([action = std::move(action)](const std::string&) { action(); });
    }
}

void AccountShellWindow::OnSubmitFocus(const Platform::WeakRef<Platform::TextInput>& from,
                                       const Platform::WeakRef<Platform::TextInput>& to) {
    // Goes through OnSubmit, so it replaces an action set earlier on the same input. The target is
    // captured as a weak reference and looked up on each Return, since it may be gone or disabled
    // by then.
    OnSubmit(from, [to] {
        auto* next = to.Get();
        if (!next || !next->IsInteractable()) return;
        if (auto* canvas = next->GetNode().GetCanvas()) canvas->Events().SetFocus(next);
    });
}

std::string AccountShellWindow::TextOf(const Platform::WeakRef<Platform::TextInput>& input) {
    const auto* i = input.Get();
    return i ? i->Text() : std::string();
}

void AccountShellWindow::SetUsable(const Platform::WeakRef<Platform::TextInput>& input, bool usable) {
    if (auto* i = input.Get()) i->interactable = usable;
}

void AccountShellWindow::SetUsable(const Platform::WeakRef<Platform::Button>& button, bool usable) {
    if (auto* b = button.Get()) b->SetInteractable(usable);
}

void AccountShellWindow::Show(const Platform::WeakRef<Platform::Label>& label, const std::string& text) {
    auto* l = label.Get();
    if (!l) return;
    l->SetText(text);
    // A form that scrolls (a short landscape screen) brings its message line into view.
    if (!text.empty()) Platform::ScrollView::BringIntoView(l->GetNode());
}
