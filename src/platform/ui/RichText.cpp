// RichText: colour tag parsing.
#include "platform/ui/RichText.h"

namespace Platform {

// Walks the text once, gathering plain characters until a colour tag changes the colour in force,
// then closes the gathered text as a run. Colours sit on a stack whose bottom entry is the base
// colour, so a closing tag returns to whatever surrounded it. Strip parses the same way and joins
// the runs, so both agree on what counts as a tag.
std::vector<TextRun> RichText::Parse(std::string_view text, const Color& baseColor) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{baseColor};
    std::string current;
    const auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) {
            runs.back().text += current;
        } else {
            runs.push_back({current, stack.back()});
        }
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const auto close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                if (tag.starts_with("color=")) {
                    std::string_view value = tag.substr(6);
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front()) {
                        value = value.substr(1, value.size() - 2);
                    }
                    // The '#' is checked apart from the parse, so color=FF0000 stays in the text
                    // as typed.
                    if (auto colour = Color::FromHex(value); colour && value.starts_with('#')) {
                        flush();
                        // The alphas multiply, so a faded label fades its coloured parts too: 0.5
                        // in the tag over a base of 0.5 gives 0.25.
                        stack.push_back(colour->WithAlpha(colour->a * baseColor.a));
                        i = close + 1;
                        continue;
                    }
                } else if (tag == "/color" && stack.size() > 1) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        current += text[i++];
    }
    flush();
    return runs;
}

std::string RichText::Strip(std::string_view text) {
    std::string plain;
    for (const auto& run : Parse(text, Color::White())) plain += run.text;
    return plain;
}

}  // namespace Platform
