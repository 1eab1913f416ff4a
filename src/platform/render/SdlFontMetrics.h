// SdlFontMetrics: text measurement with the real fonts (DejaVu Sans), so wrapping matches drawing.
#pragma once

#include "platform/ui/FontMetrics.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace Platform {

class SdlFontMetrics : public FontMetrics {
  public:
    ~SdlFontMetrics() override;
    float Width(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size) const override;

    // The font at a pixel size, opened on first use; null when the font file is missing. The pointer
    // is good until the next call: sizes unused for fontKeepSeconds are closed then.
    TTF_Font* Font(int pixelSize, bool bold) const;
    // Text that shrinks to fit tries many sizes once; each open size holds its own face (some 90 KB,
    // twice that once glyphs are cached).
    double fontKeepSeconds = 10;
    std::size_t OpenFonts() const { return fonts.size(); }
    // Closes the sizes unused for fontKeepSeconds (at most once a second); the renderer calls it after
    // each frame, as measuring alone may not touch the fonts for a long time.
    void CloseUnused() const;
    // Layout and drawing measure the same runs every frame: their widths are kept, so a size is open
    // only while new text is measured or drawn in it. Emptied when it reaches this many.
    std::size_t widthCacheLimit = 2048;

    static std::string FontPath(bool bold);

  private:
    struct OpenFont {
        TTF_Font* font = nullptr;
        std::int64_t usedAt = 0;  // steady milliseconds
    };
    void CloseUnused(std::int64_t now) const;
    mutable std::map<std::pair<int, bool>, OpenFont> fonts;
    mutable std::int64_t sweptAt = 0;
    mutable std::unordered_map<std::string, int> widths;  // "size b|r text": pixels at that size
    mutable std::map<int, int> lineSkips;                 // pixels, by size
};

}  // namespace Platform
