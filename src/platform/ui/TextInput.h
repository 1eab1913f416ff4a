// TextInput: an editable line of text shown through a label, with a placeholder label shown while it
// is empty. Content types: standard, password (shown as dots) and integer (digits, leading minus).
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Label.h"
#include "platform/ui/Listeners.h"

#include <string>

namespace Platform {

enum class ContentType { Standard, Password, Integer };

class TextInput : public Component<TextInput> {
  public:
    const std::string& Text() const { return text; }
    // Sets the text as code does: filtered and cut to the limit like typing, listeners notified.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool IsFocused() const { return focused; }
    // Byte offset of the caret in the text (always at a character boundary).
    std::size_t Caret() const { return caret; }
    // The caret is drawn (focused and in the visible half of its blink).
    bool CaretVisible() const { return focused && caretOn; }
    // The text as the label shows it.
    std::string DisplayText() const;

    bool HandlesClick() const override { return true; }
    bool TakesFocus() const override { return true; }
    bool IsInteractable() const override { return interactable && Enabled(); }
    void OnPointerClick(const PointerEvent&) override {}
    void OnFocus(bool value) override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(Key key) override;
    void Awake() override { Refresh(); }
    void Update(double seconds) override;
    void OnDisable() override;

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    bool interactable = true;
    WeakRef<Label> textLabel;
    WeakRef<Label> placeholder;
    Listeners<const std::string&> onValueChanged;
    Listeners<const std::string&> onSubmit;
    std::string text;

  private:
    std::string Filter(const std::string& input, std::size_t at) const;
    void Refresh();
    std::size_t caret = 0;
    bool focused = false;
    bool caretOn = true;
    double blink = 0;
};

}  // namespace Platform
