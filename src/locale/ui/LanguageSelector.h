// LanguageSelector: the language drop-down. Option positions are locale ids; picking one switches
// the locale while the app runs (the choice is not saved). Main thread only.
#pragma once

#include "platform/ui/Behaviour.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/WeakRef.h"

namespace Quarvel::Language {

class LanguageSelector : public Platform::Component<LanguageSelector> {
  public:
    // Shows the current locale and starts listening to picks. A drop-down with no options of its
    // own lists the table's locales by name, each at the position of its id.
    void Start() override;

    Platform::WeakRef<Platform::Dropdown> dropdown;  // default: the Dropdown of this node

  private:
    void Pick(int position);
    void ShowCurrent();
};

}  // namespace Quarvel::Language
