// Dropdown: choosing, and building the open list from its template.
#include "platform/ui/Dropdown.h"

#include "platform/ui/Button.h"
#include "platform/ui/Node.h"

#include <algorithm>

namespace Platform {

// Keeps a selected index into a list of texts, shows it in the caption and, while open, holds one
// cloned row per option. Index changes pass through SetValueWithoutNotify, which clamps them;
// SetValue adds the notification. A click on a row sets the value and then calls Hide, which
// destroys the clones.
void Dropdown::Awake() {
    if (Node* l = list.Get()) l->SetActive(false);
    if (Node* t = itemTemplate.Get()) t->SetActive(false);
    RefreshCaption();
}

void Dropdown::SetOptions(std::vector<std::string> values) {
    options = std::move(values);
    // Keeps the selection if it still fits: index 5 with three new options becomes 2, without
    // notifying anyone.
    value = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    RefreshCaption();
}

void Dropdown::SetValueWithoutNotify(int index) {
    if (options.empty()) return;
    value = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    RefreshCaption();
}

void Dropdown::SetValue(int index) {
    const int before = value;
    SetValueWithoutNotify(index);
    // Compares after clamping, so with three options and index 2 selected, asking for 7 notifies
    // nobody.
    if (value != before) onValueChanged.Invoke(value);
}

void Dropdown::RefreshCaption() {
    if (Label* label = caption.Get()) {
        label->SetText(value >= 0 && value < static_cast<int>(options.size())
                           ? options[static_cast<std::size_t>(value)]
                           : "");
    }
    MarkChanged();
}

void Dropdown::Show() {
    Node* l = list.Get();
    Node* templ = itemTemplate.Get();
    if (open || !l || !templ || !templ->Parent()) return;
    open = true;
    l->SetActive(true);
    for (std::size_t i = 0; i < options.size(); ++i) {
        Node& item = templ->Instantiate(*templ->Parent());
        item.SetName("Item" + std::to_string(i));
        if (Label* label = item.GetComponentInChildren<Label>()) label->SetText(options[i]);
        if (Button* button = item.GetComponentInChildren<Button>()) {
            // The weak reference makes a click harmless once the dropdown is gone.
            WeakRef<Dropdown> self(this);
            button->onClick.Add([self, i] {
                if (Dropdown* d = self.Get()) {
                    d->SetValue(static_cast<int>(i));
                    d->Hide();
                }
            });
        }
        items.emplace_back(item);
    }
}

void Dropdown::Hide() {
    if (!open) return;
    open = false;
    for (auto& item : items) {
        if (Node* n = item.Get()) n->Destroy();
    }
    items.clear();
    if (Node* l = list.Get()) l->SetActive(false);
}

}  // namespace Platform
