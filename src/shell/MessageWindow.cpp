// MessageWindow: the forms of the message box and its buttons.
#include "shell/MessageWindow.h"

#include "shell/UIManager.h"

#include "platform/core/Log.h"
#include "platform/ui/Node.h"

#include <exception>
#include <stdexcept>

namespace Quarvel::UI {

namespace {

// Shows messages in a single reusable box. Each form fills in the texts and resets the buttons
// through Present, attaches its actions through Wire, and finally calls OpenIfClosed. Two pieces
// of state tie this together: shown tells a click whether its action put up another message, and
// closing tells OpenIfClosed that a box still active is already leaving.
void ShowButton(Platform::Button* button, bool visible) {
    if (!button) return;
    button->onClick.RemoveAll();
    button->GetNode().SetActive(visible);
}

}  // namespace

void MessageWindow::OnWindowOpened() {
    closing = false;
}

// The flag goes up before the animation starts, so a message shown during the fade reopens the
// box.
void MessageWindow::ExitAnimation(float time, std::function<void()> onDone) {
    closing = true;
    SlideWindow::ExitAnimation(time, std::move(onDone));
}

void MessageWindow::Present(const std::string& header, const std::string& content, Buttons buttons) {
    ++shown;
    if (auto* label = headerLabel.Get()) label->SetText(header);
    if (auto* label = contentLabel.Get()) label->SetText(content);
    ShowButton(okayButton.Get(), buttons == Buttons::Okay);
    ShowButton(yesButton.Get(), buttons == Buttons::YesNo);
    ShowButton(noButton.Get(), buttons == Buttons::YesNo);
}

void MessageWindow::OpenIfClosed() {
    if (!Active() || closing)
        UIManager::Instance().ToggleWindow(this, true, DisableMode::None, true, fadeTime);
}

void MessageWindow::Wire(Platform::Button& button, Platform::Label* label, const std::string& text,
                         Action action, bool closeAfter) {
    if (label) label->SetText(text);
    button.onClick.Add([this, action = std::move(action), closeAfter] {
        // Taken at the click, not when the button is wired. If shown is 1 here and the action
        // calls ShowOkay, it becomes 2, and the early return spares the new message's listeners.
        // With closeAfter false the listeners also stay, so the button can be pressed again.
        const unsigned before = shown;
        if (action) action();
        // A callback that showed the next message keeps the box open for it. Otherwise the buttons go
        // dead at once, so a second tap during the fade cannot run the action again.
        if (!closeAfter || shown != before) return;
        for (auto* b : {okayButton.Get(), yesButton.Get(), noButton.Get()}) {
            if (b) b->onClick.RemoveAll();
        }
        Close();
    });
}

void MessageWindow::ShowStatic(const std::string& header, const std::string& content) {
    Present(header, content, Buttons::None);
    OpenIfClosed();
}

void MessageWindow::ShowOkay(const std::string& header, const std::string& content,
                             const std::string& okayText) {
    ShowOkay(header, content, nullptr, okayText, true);
}

void MessageWindow::Show(const std::string& header, const std::string& content, const std::string& okayText) {
    ShowOkay(header, content, nullptr, okayText, true);
}

void MessageWindow::ShowOkay(const std::string& header, const std::string& content, Action okay,
                             const std::string& okayText, bool autoClose) {
    Present(header, content, Buttons::Okay);
    if (auto* button = okayButton.Get()) {
        Wire(*button, okayLabel.Get(), okayText, std::move(okay), autoClose);
    } else {
        // The message is still opened, but without a button to close it.
        Platform::Log::Error("Message window has no okay button");
    }
    OpenIfClosed();
}

void MessageWindow::ShowYesNo(const std::string& header, const std::string& content, Action yes,
                              const std::string& yesText, Action no, const std::string& noText) {
    try {
        // Both buttons are checked before Present, so a message that cannot be shown leaves the
        // one on display untouched. The exception is caught below and logged, so it does not reach
        // the caller.
        Platform::Button* yesTarget = yesButton.Get();
        Platform::Button* noTarget = noButton.Get();
        if (!yesTarget || !noTarget) throw std::runtime_error("Message window has no yes or no button");
        Present(header, content, Buttons::YesNo);
        Wire(*yesTarget, yesLabel.Get(), yesText, std::move(yes), true);
        Wire(*noTarget, noLabel.Get(), noText, std::move(no), true);
        OpenIfClosed();
    } catch (const std::exception& e) {
        Platform::Log::Error("{}", e.what());
    }
}

void MessageWindow::Close() {
    // The closing flag is not set here but in ExitAnimation, which also covers exits that were not
    // started by Close.
    UIManager::Instance().ToggleWindow(this, false, DisableMode::None, true, fadeTime);
}

}  // namespace Quarvel::UI
