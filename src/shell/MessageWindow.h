// MessageWindow: the one message box ("Message"): a header, a text and no, one or two buttons, calling
// back the code that opened it. A new message replaces the texts, buttons and callbacks of the one on
// display; the box opens (sliding, fading over 0.5 s) only when it is not already open.
//
//   auto* box = UIManager::Instance().GetWindow<MessageWindow>("Message");
//   box->ShowYesNo("Remove friend", "Remove Ada from your friends?", [] { ... }, "Remove", nullptr, "Keep");
#pragma once

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <string>

namespace Quarvel::UI {

class MessageWindow : public Platform::Component<MessageWindow, SlideWindow> {
  public:
    using Action = std::function<void()>;
    static constexpr float fadeTime = 0.5f;

    // No button: the box stays until code closes it or shows another message.
    void ShowStatic(const std::string& header, const std::string& content);
    // One button that closes the box.
    void ShowOkay(const std::string& header, const std::string& content, const std::string& okayText);
    void Show(const std::string& header, const std::string& content, const std::string& okayText);
    // One button that calls okay (if given), then closes the box when autoClose.
    void ShowOkay(const std::string& header, const std::string& content, Action okay,
                  const std::string& okayText, bool autoClose);
    // Two buttons that call yes or no (if given), then close the box.
    void ShowYesNo(const std::string& header, const std::string& content, Action yes,
                   const std::string& yesText, Action no, const std::string& noText);
    // Closes the box: mode None, fading over 0.5 s.
    void Close();

    void OnWindowOpened() override;
    void ExitAnimation(float time, std::function<void()> onDone) override;

    Platform::WeakRef<Platform::Label> headerLabel;
    Platform::WeakRef<Platform::Label> contentLabel;
    Platform::WeakRef<Platform::Button> okayButton;
    Platform::WeakRef<Platform::Label> okayLabel;
    Platform::WeakRef<Platform::Button> yesButton;
    Platform::WeakRef<Platform::Label> yesLabel;
    Platform::WeakRef<Platform::Button> noButton;
    Platform::WeakRef<Platform::Label> noLabel;

  private:
    enum class Buttons { None, Okay, YesNo };
    // Texts, the buttons of this form shown and the others hidden, old listeners gone.
    void Present(const std::string& header, const std::string& content, Buttons buttons);
    // Once the message is complete (texts, buttons, labels): opens the box if it is not open (or is on
    // its way out).
    void OpenIfClosed();
    // The button's action: the callback, then closing unless the callback put up another message.
    void Wire(Platform::Button& button, Platform::Label* label, const std::string& text, Action action,
              bool closeAfter);

    unsigned shown = 0;    // counts messages, so a callback that shows the next one keeps the box
    bool closing = false;  // an exit is under way: a new message must bring the box back
};

}  // namespace Quarvel::UI
