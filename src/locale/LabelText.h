// LabelText: what a localised label shows: its key (or key number), the values filled into the
// text's placeholders, and the label's own format. The on-screen label component owns one, calls
// Text() when it starts and on every Localization::OnLocaleChange, and shows the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quarvel::Language {

class LabelText {
  public:
    std::string key;
    std::int32_t id = 0;
    std::vector<std::string> values;
    // The label's format. A locale text with a placeholder replaces it, and stays the format after
    // later locale changes.
    std::string contents = "{0}";
    bool isNumber = false;  // kept from the layout; not consulted

    // The label's text for a key (or key number) in the current locale.
    std::string GetText(const std::string& textKey);
    std::string GetText(std::int32_t keyId);
    // GetText(key): what the label shows on a locale change.
    std::string Text() { return GetText(key); }

  private:
    std::string Compose(std::string localeText);
};

}  // namespace Quarvel::Language
