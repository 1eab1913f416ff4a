// SdlFontMetrics: fonts by size and weight, measured with SDL_ttf.
#include "platform/render/SdlFontMetrics.h"

#include "platform/core/FreedMemory.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

#include <cmath>

namespace Platform {
namespace {

// About what an open size holds once some glyphs are cached (measured with DejaVu Sans).
constexpr std::size_t faceBytes = 180 * 1024;

}  // namespace

// Fonts are closed only while SDL_ttf is still running; once it has shut down, they must not be
// handed back to it.
SdlFontMetrics::~SdlFontMetrics() {
    if (TTF_WasInit() == 0) return;
    for (auto& [key, open] : fonts) {
        if (open.font) TTF_CloseFont(open.font);
    }
}

std::string SdlFontMetrics::FontPath(bool bold) {
    const std::string folder =
        Settings::Instance().GetString("fontFolder", "/usr/share/fonts/truetype/dejavu");
    return folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
}

void SdlFontMetrics::CloseUnused() const {
    CloseUnused(Time::Instance().SteadyMillis());
}

// Takes the time in milliseconds on the same steady clock that stamps usedAt, and closes the sizes
// not asked for within fontKeepSeconds.
void SdlFontMetrics::CloseUnused(std::int64_t now) const {
    // At most once a second: the walk is over every open size.
    if (now - sweptAt < 1000) return;
    sweptAt = now;
    const auto keep = static_cast<std::int64_t>(fontKeepSeconds * 1000);
    for (auto it = fonts.begin(); it != fonts.end();) {
        // A size that failed to open stays failed: no new error line every few seconds.
        if (!it->second.font || now - it->second.usedAt < keep) {
            ++it;
            continue;
        }
        TTF_CloseFont(it->second.font);
        it = fonts.erase(it);
        // Reports the estimate for one face, not a measured amount.
        FreedMemory::Note(faceBytes);
    }
}

// The pointer is good only until a later sweep closes that size, so callers use it at once and
// don't keep it. The sweep runs before the lookup, so a size left idle too long is closed and
// opened afresh even when it is the one wanted.
TTF_Font* SdlFontMetrics::Font(int pixelSize, bool bold) const {
    pixelSize = std::max(1, pixelSize);
    const std::int64_t now = Time::Instance().SteadyMillis();
    CloseUnused(now);
    const auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts.find(key); it != fonts.end()) {
        it->second.usedAt = now;
        return it->second.font;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error("Font system failed to start: {}", TTF_GetError());
        // The null is stored as well, so this size and weight is not tried again; later calls get
        // the null from the map.
        return (fonts[key] = {nullptr, now}).font;
    }
    TTF_Font* font = TTF_OpenFont(FontPath(bold).c_str(), pixelSize);
    if (!font) Log::Error("Font failed to open: {} {}", FontPath(bold), TTF_GetError());
    return (fonts[key] = {font, now}).font;
}

// Measures at a whole pixel size and scales the result: size 14.4 is measured at 14, and a width
// of 100 comes back as about 102.9.
float SdlFontMetrics::Width(std::string_view utf8, float size, bool bold) const {
    const int pixels = std::max(1, static_cast<int>(std::lround(size)));
    const float scale = size / std::max(1.0f, std::round(size));
    // Size and weight lead the key, so the same text in another face has its own entry.
    std::string key = std::to_string(pixels) + (bold ? " b " : " r ");
    key.append(utf8);
    // A hit never reaches Font, so it does not count as use of the open font, and cached widths
    // outlast a closed one.
    if (const auto found = widths.find(key); found != widths.end())
        return static_cast<float>(found->second) * scale;
    TTF_Font* font = Font(pixels, bold);
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a string_view does not promise. The fallback width
    // is not cached.
    if (!font || TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0)
        return FontMetrics::Width(utf8, size, bold);
    // A full cache is emptied whole rather than entry by entry; a limit of 0 turns caching off.
    if (widths.size() >= widthCacheLimit) widths.clear();
    if (widthCacheLimit > 0) widths.emplace(std::move(key), w);
    return static_cast<float>(w) * scale;
}

float SdlFontMetrics::LineHeight(float size) const {
    const int pixels = std::max(1, static_cast<int>(std::lround(size)));
    const float scale = size / std::max(1.0f, std::round(size));
    if (const auto found = lineSkips.find(pixels); found != lineSkips.end())
        return static_cast<float>(found->second) * scale;
    // Line height comes from the regular face, so bold text gets the same spacing.
    TTF_Font* font = Font(pixels, false);
    if (!font) return FontMetrics::LineHeight(size);
    const int skip = TTF_FontLineSkip(font);
    if (widthCacheLimit > 0) lineSkips.emplace(pixels, skip);
    return static_cast<float>(skip) * scale;
}

}  // namespace Platform
