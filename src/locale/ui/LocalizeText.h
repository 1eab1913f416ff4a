// LocalizeText: a label's localisation. It shows the text of its key (or key number) in the current
// locale on the Label of its node, with its values filled in, and shows it again on every locale
// change. Main thread only.
#pragma once

#include "locale/LabelText.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <string>

namespace Quarvel::Language {

class LocalizeText : public Platform::Component<LocalizeText>, public LabelText {
  public:
    LocalizeText() = default;
    // A copy (a template's row) finds its own label and subscribes on its own.
    LocalizeText(const LocalizeText& other);
    LocalizeText& operator=(const LocalizeText&) = delete;
    ~LocalizeText() override;

    // Finds the node's Label and follows locale changes. Following starts once, however often a
    // label is configured.
    void Configure();
    // Shows the text of key.
    void SetText();
    void SetKey(std::string textKey);
    // Shows the text of that key number; the next locale change shows key's text again.
    void SetId(std::int32_t keyId);

    // The label it drives; none before it is configured or when its node has no Label.
    Platform::Label* TextElement() const { return label.Get(); }

    void Start() override;

  private:
    void Show(const std::string& text);

    Platform::WeakRef<Platform::Label> label;
    int subscription = 0;
};

}  // namespace Quarvel::Language
