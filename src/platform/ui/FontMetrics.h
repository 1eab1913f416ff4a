// FontMetrics: measures text for wrapping and shrink-to-fit. The renderer installs the real fonts'
// metrics; without one an estimate close to DejaVu Sans is used (headless runs, tests).
#pragma once

#include <memory>
#include <string_view>

namespace Platform {

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    // Width of one line of UTF-8 text at a size in reference pixels.
    virtual float Width(std::string_view utf8, float size, bool bold) const;
    virtual float LineHeight(float size) const { return size * 1.17f; }

    static const FontMetrics& Current();
    static void Install(std::shared_ptr<const FontMetrics> metrics);
};

}  // namespace Platform
