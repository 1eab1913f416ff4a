// TextInput: editing, filtering, masking and the caret.
#include "platform/ui/TextInput.h"

#include "platform/ui/Node.h"

namespace Platform {

namespace {

// Edits one line of UTF-8 text with a caret kept as a byte offset. Typed text and text set by code
// both go through Filter, which drops what the content type or the limit does not allow; Refresh
// then brings the label, the placeholder and the change mark up to date, and listeners are told
// last. The boundary helpers step over whole characters, so the keys do not stop inside one.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character in UTF-8 and are not counted: "é" takes two
    // bytes and counts as 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::size_t PreviousBoundary(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    --at;
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::size_t NextBoundary(const std::string& s, std::size_t at) {
    if (at >= s.size()) return s.size();
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
    return at;
}

}  // namespace

std::string TextInput::Filter(const std::string& input, std::size_t at) const {
    std::string accepted;
    for (std::size_t i = 0; i < input.size(); i = NextBoundary(input, i)) {
        const std::string glyph = input.substr(i, NextBoundary(input, i) - i);
        if (glyph == "\n" || glyph == "\r" || glyph == "\t") continue;
        if (contentType == ContentType::Integer) {
            const bool digit = glyph.size() == 1 && glyph[0] >= '0' && glyph[0] <= '9';
            // A minus only in front of everything, and only once.
            const bool minus = glyph == "-" && at == 0 && accepted.empty() && !text.starts_with('-');
            // In an empty integer field, "-1-2" typed at 0 becomes "-12": the second minus finds
            // accepted no longer empty.
            if (!digit && !minus) continue;
        }
        // The limit counts characters, not bytes, and ends the input here: with a limit of 3 and
        // "ab" present, "cde" adds only "c".
        if (characterLimit > 0 &&
            CodePoints(text) + CodePoints(accepted) >= static_cast<std::size_t>(characterLimit)) {
            break;
        }
        accepted += glyph;
    }
    return accepted;
}

void TextInput::SetTextWithoutNotify(const std::string& value) {
    // Filter counts the present text against the limit and looks in it for a minus, so the old
    // text must be gone before the new one is filtered.
    text.clear();
    text = Filter(value, 0);
    caret = text.size();
    Refresh();
}

void TextInput::SetText(const std::string& value) {
    const std::string before = text;
    SetTextWithoutNotify(value);
    if (text != before) onValueChanged.Invoke(text);
}

std::string TextInput::DisplayText() const {
    if (contentType != ContentType::Password) return text;
    std::string dots;
    for (std::size_t i = 0; i < CodePoints(text); ++i) dots += "\u2022";
    return dots;
}

void TextInput::OnFocus(bool value) {
    focused = value;
    caret = text.size();
    caretOn = true;
    blink = 0;
    MarkChanged();
}

void TextInput::OnDisable() {
    focused = false;
    MarkChanged();
}

void TextInput::OnTextInput(const std::string& utf8) {
    if (!IsInteractable()) return;
    const std::string accepted = Filter(utf8, caret);
    if (accepted.empty()) return;
    text.insert(caret, accepted);
    // Moves by the bytes inserted, not the characters, to stay on a boundary.
    caret += accepted.size();
    Refresh();
    onValueChanged.Invoke(text);
}

void TextInput::OnKey(Key key) {
    if (!IsInteractable()) return;
    const std::string before = text;
    switch (key) {
        case Key::Backspace:
            if (caret > 0) {
                const std::size_t from = PreviousBoundary(text, caret);
                text.erase(from, caret - from);
                caret = from;
            }
            break;
        case Key::Delete:
            if (caret < text.size()) text.erase(caret, NextBoundary(text, caret) - caret);
            break;
        case Key::Left:
            caret = PreviousBoundary(text, caret);
            break;
        case Key::Right:
            caret = NextBoundary(text, caret);
            break;
        case Key::Home:
            caret = 0;
            break;
        case Key::End:
            caret = text.size();
            break;
        case Key::Enter:
            onSubmit.Invoke(text);
            // Submitting changes nothing in the text, so it skips the refresh and the change
            // notice below.
            return;
        default:
            return;
    }
    caretOn = true;
    blink = 0;
    Refresh();
    if (text != before) onValueChanged.Invoke(text);
}

void TextInput::Update(double seconds) {
    if (!focused) return;
    blink += seconds;
    if (blink >= 0.5) {
        blink = 0;
        caretOn = !caretOn;
        MarkChanged();
    }
}

void TextInput::Refresh() {
    if (Label* label = textLabel.Get()) {
        label->richText = false;  // what the player types is shown as typed, never as tags
        label->SetText(DisplayText());
    }
    // The hint's active state is touched only when it has to change, as Refresh also runs on plain
    // caret moves.
    if (Label* hint = placeholder.Get(); hint && hint->GetNode().ActiveSelf() != text.empty()) {
        hint->GetNode().SetActive(text.empty());
    }
    MarkChanged();
}

}  // namespace Platform
