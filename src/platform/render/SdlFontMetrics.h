// SdlFontMetrics: text measurement with the real fonts (DejaVu Sans), so wrapping matches drawing.
#pragma once

#include "platform/ui/FontMetrics.h"

#include <SDL_ttf.h>

#include <map>
#include <string>

namespace Platform {

class SdlFontMetrics : public FontMetrics {
  public:
    ~SdlFontMetrics() override;
    float Width(std::string_view utf8, float size, bool bold) const override;
    float LineHeight(float size) const override;

    // The font at a pixel size, opened on first use; null when the font file is missing.
    TTF_Font* Font(int pixelSize, bool bold) const;

    static std::string FontPath(bool bold);

  private:
    mutable std::map<std::pair<int, bool>, TTF_Font*> fonts;
};

}  // namespace Platform
