// FontMetrics: the estimating metrics and the process-wide current metrics.
#include "platform/ui/FontMetrics.h"

namespace Platform {

namespace {
std::shared_ptr<const FontMetrics>& Installed() {
    // Built on first use and never deleted, so the holder outlives static destruction at exit.
    static auto* metrics = new std::shared_ptr<const FontMetrics>(std::make_shared<FontMetrics>());
    return *metrics;
}
}  // namespace

float FontMetrics::Width(std::string_view utf8, float size, bool bold) const {
    std::size_t codePoints = 0;
    // Counts the bytes that start a code point, skipping 10xxxxxx continuation bytes: a two-byte
    // "é" counts once.
    for (unsigned char c : utf8) codePoints += (c & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<float>(codePoints) * size * (bold ? 0.66f : 0.6f);
}

const FontMetrics& FontMetrics::Current() {
    return *Installed();
}

void FontMetrics::Install(std::shared_ptr<const FontMetrics> metrics) {
    // Null brings the estimate back, so Current() has an object to return.
    Installed() = metrics ? std::move(metrics) : std::make_shared<FontMetrics>();
}

}  // namespace Platform
