// Label: text in a box, with size, weight, colour, alignment, word wrapping, shrink-to-fit and
// colour tags. The drawn lines are worked out on demand and kept until something changes.
#pragma once

#include "platform/ui/FontMetrics.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <string>
#include <vector>

namespace Platform {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
};

struct TextBlock {
    float fontSize = 0;  // after shrinking
    float lineHeight = 0;
    std::vector<TextLine> lines;
};

class Label : public Component<Label, Graphic> {
  public:
    Label() { raycastTarget = false; }
    Label(const Label&) = default;

    const std::string& Text() const { return text; }
    void SetText(std::string value);
    // The text as shown: tags removed.
    std::string PlainText() const;
    void SetFontSize(float value);

    // The lines for a box of this size (reference pixels).
    const TextBlock& Arrange(float width, float height,
                             const FontMetrics& metrics = FontMetrics::Current()) const;
    // Width and height the text wants at its own size, wrapped at maxWidth (0: no wrapping).
    float PreferredHeight(float maxWidth) const;

    std::string text;
    float fontSize = 40;
    float minFontSize = 12;
    bool bold = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;
    bool shrinkToFit = false;
    bool richText = true;

  private:
    TextBlock Build(float width, float size, const FontMetrics& metrics) const;

    struct Cache {
        std::string text;
        float width = -1, height = -1, fontSize = 0;
        bool bold = false, wrap = false, shrink = false, rich = false;
        Color color;
        const FontMetrics* metrics = nullptr;
        TextBlock block;
    };
    mutable Cache cache;
};

}  // namespace Platform
