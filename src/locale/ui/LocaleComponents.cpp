// LocaleComponents: the binding tables of the localised screen components.
#include "locale/ui/LocaleComponents.h"

#include "locale/ui/LanguageSelector.h"
#include "locale/ui/LocaleFinder.h"
#include "locale/ui/LocalizeText.h"
#include "locale/ui/VersionText.h"
#include "platform/ui/ComponentRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvel::Language {

void RegisterLocaleComponents() {
    auto& registry = Platform::ComponentRegistry::Instance();
    // The fields live in LabelText, so the member pointers are named as LocalizeText's.
    registry.Register<LocalizeText>("LocalizeText")
        .Field<LocalizeText, std::string>("key", &LocalizeText::key)
        .Field<LocalizeText, std::int32_t>("id", &LocalizeText::id)
        .Field<LocalizeText, std::vector<std::string>>("values", &LocalizeText::values)
        .Field<LocalizeText, std::string>("contents", &LocalizeText::contents)
        .Field<LocalizeText, bool>("isNumber", &LocalizeText::isNumber);
    registry.Register<LocaleFinder>("LocaleFinder");
    registry.Register<LanguageSelector>("LanguageSelector").Field("dropdown", &LanguageSelector::dropdown);
    registry.Register<VersionText>("VersionText");
}

}  // namespace Quarvel::Language
