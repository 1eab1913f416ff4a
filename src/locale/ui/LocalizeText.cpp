// LocalizeText: configuring a localised label and showing its text.
#include "locale/ui/LocalizeText.h"

#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Node.h"

#include <utility>

namespace Quarvel::Language {

// Connects the text rules of LabelText to the Label on the same node. Configure finds the Label
// and subscribes to locale changes, and text then reaches the screen through Show. Copying passes
// on the bases alone, so a copy starts with no label and no subscription and cannot cancel the
// original's.
LocalizeText::LocalizeText(const LocalizeText& other)
    : Platform::Component<LocalizeText>(other), LabelText(other) {}

LocalizeText::~LocalizeText() {
    if (subscription != 0) Localization::Instance().OnLocaleChange.Unsubscribe(subscription);
}

void LocalizeText::Configure() {
    label = GetNode().GetComponent<Platform::Label>();
    if (!label) Platform::Log::Warning("LocalizeText on {} has no Label to show its text", GetNode().Path());
    // Comes after the label lookup, so configuring again refreshes the label without subscribing
    // twice.
    if (subscription != 0) return;
    // The handler holds a weak reference, so it does not keep the component alive.
    Platform::WeakRef<LocalizeText> self(this);
    subscription = Localization::Instance().OnLocaleChange.Subscribe([self] {
        if (LocalizeText* text = self.Get()) text->SetText();
    });
}

void LocalizeText::Start() {
    Configure();
    SetText();
}

void LocalizeText::SetText() {
    // Lets SetText and SetKey work before Start has run.
    if (!label) Configure();
    Show(Text());
}

void LocalizeText::SetKey(std::string textKey) {
    key = std::move(textKey);
    SetText();
}

void LocalizeText::SetId(std::int32_t keyId) {
    id = keyId;
    if (!label) Configure();
    Show(GetText(keyId));
}

void LocalizeText::Show(const std::string& text) {
    if (Platform::Label* target = label.Get()) target->SetText(text);
}

}  // namespace Quarvel::Language
