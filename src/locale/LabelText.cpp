// LabelText: composing a localised label's text from its locale text, values and format.
#include "locale/LabelText.h"

#include "locale/Localization.h"
#include "locale/TextFormat.h"

namespace Quarvel::Language {
namespace {

// Builds a label's text: the key is resolved to a record, the current locale gives its text, and
// Compose unescapes that text and fills it in. Unescaping comes before the placeholder test, so
// the test sees the final characters.
std::string CurrentText(const LocaleKey* key) {
    const Locale* locale = Localization::Instance().CurrentLocale();
    return locale ? locale->GetText(key) : Locale::kInvalidKey;
}

}  // namespace

std::string LabelText::GetText(const std::string& textKey) {
    return Compose(CurrentText(Localization::Instance().GetKey(textKey)));
}

std::string LabelText::GetText(std::int32_t keyId) {
    return Compose(CurrentText(Localization::Instance().GetKey(keyId)));
}

std::string LabelText::Compose(std::string localeText) {
    std::string text = TextFormat::Unescape(localeText);
    if (TextFormat::HasPlaceholder(text)) {
        contents = std::move(text);
        return TextFormat::Format(contents, values);
    }
    std::vector<std::string> args;
    args.reserve(values.size() + 1);
    // The locale text takes {0}, which moves the label's own values up by one: contents "{0}:
    // {1}", text "Score" and values {"7"} give "Score: 7".
    args.push_back(std::move(text));
    args.insert(args.end(), values.begin(), values.end());
    return TextFormat::Format(contents, args);
}

}  // namespace Quarvel::Language
