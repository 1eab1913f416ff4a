// Label: line breaking and shrink-to-fit.
#include "platform/ui/Label.h"

#include <algorithm>

namespace Platform {

namespace {

// One word can change colour midway, so it keeps its coloured runs for drawing and the joined text
// for measuring.
struct Word {
    std::vector<TextRun> runs;
    std::string plain;
};

// Joins text to the last run if the colour matches. Empty text adds no run, so an empty runs list
// means that nothing has been placed on the line.
void Append(std::vector<TextRun>& runs, const std::string& text, const Color& color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text += text;
    } else {
        runs.push_back({text, color});
    }
}

// Reads the length from the lead byte, 0xE2 giving 3 for example, so the index must be at the
// start of a code point.
std::size_t CodePointLength(const std::string& s, std::size_t at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

void Label::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    MarkChanged();
}

void Label::SetFontSize(float value) {
    if (value == fontSize) return;
    fontSize = value;
    MarkChanged();
}

std::string Label::PlainText() const {
    return richText ? RichText::Strip(text) : text;
}

// Lays the text out at exactly the given size; shrinking is left to Arrange. A width of 0 or less
// turns wrapping off. Each paragraph yields at least one line, so empty text still has the height
// of one.
TextBlock Label::Build(float width, float size, const FontMetrics& metrics) const {
    TextBlock block;
    block.fontSize = size;
    block.lineHeight = metrics.LineHeight(size);
    const Color base = color;
    const std::vector<TextRun> runs =
        richText ? RichText::Parse(text, base) : std::vector<TextRun>{{text, base}};

    // Split into paragraphs of words; spaces separate words, '\n' ends a paragraph.
    std::vector<std::vector<Word>> paragraphs(1);
    Word word;
    const auto endWord = [&] {
        // Empty words are dropped, so several spaces in a row shrink to one and those at the ends
        // of a paragraph vanish.
        if (!word.plain.empty()) paragraphs.back().push_back(std::move(word));
        word = Word{};
    };
    for (const auto& run : runs) {
        std::string piece;
        for (char c : run.text) {
            if (c == ' ' || c == '\n') {
                // The piece is stored before the word ends because it carries this run's colour.
                Append(word.runs, piece, run.color);
                word.plain += piece;
                piece.clear();
                endWord();
                // Two line breaks in a row leave an empty paragraph, which becomes a blank line.
                if (c == '\n') paragraphs.emplace_back();
            } else {
                piece += c;
            }
        }
        // The end of a run stores the piece but doesn't end the word, so a colour change inside a
        // word gives no place to break.
        Append(word.runs, piece, run.color);
        word.plain += piece;
    }
    endWord();

    const float space = metrics.Width(" ", size, bold);
    for (const auto& paragraph : paragraphs) {
        TextLine line;
        for (const auto& w : paragraph) {
            const float wordWidth = metrics.Width(w.plain, size, bold);
            // The line must already hold something, or a wide first word would leave a blank line
            // above it. With width 100, a line of 60, a space of 5 and a word of 40 make 105, so
            // the word moves down.
            if (wrap && width > 0 && !line.runs.empty() && line.width + space + wordWidth > width) {
                block.lines.push_back(std::move(line));
                line = TextLine{};
            }
            if (wrap && width > 0 && line.runs.empty() && wordWidth > width) {
                // A word wider than the box breaks between characters.
                for (const auto& run : w.runs) {
                    for (std::size_t i = 0; i < run.text.size();) {
                        const std::string glyph = run.text.substr(i, CodePointLength(run.text, i));
                        i += glyph.size();
                        const float glyphWidth = metrics.Width(glyph, size, bold);
                        // An empty line accepts a character however wide, so a very narrow box
                        // still gets one per line.
                        if (!line.runs.empty() && line.width + glyphWidth > width) {
                            block.lines.push_back(std::move(line));
                            line = TextLine{};
                        }
                        Append(line.runs, glyph, run.color);
                        line.width += glyphWidth;
                    }
                }
                // The rest of the broken word stays on the open line, and the next word may follow
                // it there.
                continue;
            }
            if (!line.runs.empty()) {
                // Taking the colour of the run before it lets the space merge into that run.
                Append(line.runs, " ", line.runs.back().color);
                line.width += space;
            }
            for (const auto& run : w.runs) Append(line.runs, run.text, run.color);
            line.width += wordWidth;
        }
        block.lines.push_back(std::move(line));
    }
    return block;
}

const TextBlock& Label::Arrange(float width, float height, const FontMetrics& metrics) const {
    // Everything Build reads has to be compared here, or a change would go on showing old lines.
    // The returned reference leads into the cache, so a later call with other values overwrites
    // what it shows.
    if (cache.text == text && cache.width == width && cache.height == height && cache.fontSize == fontSize &&
        cache.bold == bold && cache.wrap == wrap && cache.shrink == shrinkToFit && cache.rich == richText &&
        cache.color == color && cache.metrics == &metrics) {
        return cache.block;
    }
    TextBlock block = Build(width, fontSize, metrics);
    if (shrinkToFit) {
        // Smaller sizes until the text fits both ways, never below the minimum.
        const auto fits = [&](const TextBlock& b) {
            // The half pixel of slack in both checks keeps rounding from forcing a smaller size.
            const float tall = b.lineHeight * static_cast<float>(b.lines.size());
            const bool narrow = std::all_of(b.lines.begin(), b.lines.end(),
                                            [&](const TextLine& l) { return l.width <= width + 0.5f; });
            return tall <= height + 0.5f && narrow;
        };
        for (float size = fontSize; !fits(block) && size > minFontSize;) {
            // Steps down by 5 percent but at least 1: 40, 38, 36.1 and so on. The last step lands
            // exactly on the minimum, which is kept even if the text still doesn't fit.
            size = std::max(minFontSize, size - std::max(1.0f, size * 0.05f));
            block = Build(width, size, metrics);
        }
    }
    cache = Cache{text,     width, height,   fontSize,        bold, wrap, shrinkToFit,
                  richText, color, &metrics, std::move(block)};
    return cache.block;
}

float Label::PreferredHeight(float maxWidth) const {
    // Goes round the cache and shrink-to-fit, so the answer is for the full font size.
    const TextBlock block = Build(maxWidth, fontSize, FontMetrics::Current());
    return block.lineHeight * static_cast<float>(block.lines.size());
}

}  // namespace Platform
