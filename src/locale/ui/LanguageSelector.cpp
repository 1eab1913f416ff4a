// LanguageSelector: filling the drop-down from the table and loading the picked locale.
#include "locale/ui/LanguageSelector.h"

#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Node.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Quarvel::Language {
namespace {

// Position p names the locale with id p; a position no locale has shows its number.
std::vector<std::string> LocaleOptions(const LocalizationDatabase& database) {
    std::int32_t highest = -1;
    for (const auto& locale : database.locales) highest = std::max(highest, locale.id);
    std::vector<std::string> options;
    for (std::int32_t position = 0; position <= highest; ++position) {
        const Locale* locale = Localization::Instance().GetLocale(position);
        options.push_back(locale ? locale->name : std::to_string(position));
    }
    return options;
}

}  // namespace

void LanguageSelector::Start() {
    if (!dropdown) dropdown = GetNode().GetComponent<Platform::Dropdown>();
    Platform::Dropdown* list = dropdown.Get();
    if (!list) {
        Platform::Log::Warning("LanguageSelector on {} has no Dropdown", GetNode().Path());
        return;
    }
    if (list->options.empty()) list->SetOptions(LocaleOptions(Localization::Instance().Database()));
    ShowCurrent();
    Platform::WeakRef<LanguageSelector> self(this);
    list->onValueChanged.Add([self](int position) {
        if (LanguageSelector* selector = self.Get()) selector->Pick(position);
    });
}

void LanguageSelector::Pick(int position) {
    // A position without a locale changes nothing, so the drop-down goes back to the locale in use.
    if (!Localization::Instance().SelectLocale(position)) ShowCurrent();
}

void LanguageSelector::ShowCurrent() {
    const Locale* current = Localization::Instance().CurrentLocale();
    if (Platform::Dropdown* list = dropdown.Get(); list && current) list->SetValueWithoutNotify(current->id);
}

}  // namespace Quarvel::Language
