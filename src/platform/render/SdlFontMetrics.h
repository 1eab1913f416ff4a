// SdlFontMetrics: text measurement with the real fonts (DejaVu Sans), so wrapping matches drawing.
#pragma once

#include "platform/ui/FontMetrics.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>

namespace Platform {

class SdlFontMetrics : public FontMetrics {
  public:
    ~SdlFontMetrics() override;
    float Width(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size) const override;

    // The font at a pixel size, opened on first use; null when the font file is missing. The pointer
    // is good until the next call: sizes unused for fontKeepSeconds are closed then.
    TTF_Font* Font(int pixelSize, bool bold) const;
    // Text that shrinks to fit tries many sizes once; each open size holds its own face (some 80 KB).
    double fontKeepSeconds = 10;
    std::size_t OpenFonts() const { return fonts.size(); }

    static std::string FontPath(bool bold);

  private:
    struct OpenFont {
        TTF_Font* font = nullptr;
        std::int64_t usedAt = 0;  // steady milliseconds
    };
    void CloseUnused(std::int64_t now) const;
    mutable std::map<std::pair<int, bool>, OpenFont> fonts;
    mutable std::int64_t sweptAt = 0;
};

}  // namespace Platform
