// LocaleComponents: puts the localised screen components into the layout files' component registry.
#pragma once

namespace Quarvel::Language {

// LocalizeText, LocaleFinder, LanguageSelector and VersionText with their layout fields. Call once
// at start-up, before layouts load; calling again changes nothing.
void RegisterLocaleComponents();

}  // namespace Quarvel::Language
