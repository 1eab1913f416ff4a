// Dropdown: a caption showing the chosen option; a tap opens a list made from an item template (a
// node with a Button and a Label under the list), a tap on an item chooses it and closes the list.
// Items are named "Item0", "Item1", ... so scripts can reach them.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Label.h"
#include "platform/ui/Listeners.h"

#include <string>
#include <vector>

namespace Platform {

class Dropdown : public Component<Dropdown> {
  public:
    int Value() const { return value; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void SetOptions(std::vector<std::string> values);
    bool IsOpen() const { return open; }
    void Show();
    void Hide();

    bool HandlesClick() const override { return true; }
    bool IsInteractable() const override { return interactable && Enabled(); }
    void OnPointerClick(const PointerEvent&) override { open ? Hide() : Show(); }
    void Awake() override;
    void OnDisable() override { Hide(); }

    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    WeakRef<Label> caption;
    WeakRef<Node> list;          // shown while open
    WeakRef<Node> itemTemplate;  // inactive, inside the list
    Listeners<int> onValueChanged;

  private:
    void RefreshCaption();
    bool open = false;
    std::vector<WeakRef<Node>> items;
};

}  // namespace Platform
