// QVUtil: the framework's text, time and screen-position helpers (the countdown text, the bad-word
// check, culture-aware comparison, integer division with remainder).
#pragma once

#include "util/Vector2.h"
#include "util/Vector3.h"

#include <string>
#include <string_view>

namespace Quarvel {

class QVUtil {
  public:
    // A short duration text: "1d 1h 1m 1s", "1m 5s", "5.3s", or "1h " when hours show and seconds
    // are not forced.
    static std::string PrettyTime(double timeInSeconds, bool forceSeconds);
    // Seconds until PrettyTime's text changes as the time counts down (tenths, seconds or minutes,
    // whichever it shows last); infinity once it reads "0.0s". A still screen sleeps until then.
    static double PrettyTimeChangesIn(double timeInSeconds, bool forceSeconds);

    // Whether the text contains a blocked word (case-sensitive, also inside longer words).
    static bool HasBadWords(std::string_view inputWords);

    // Where a world position shows on a canvas, in canvas units relative to the canvas's pivot.
    // Camera: WorldToViewportPoint(Vector3) giving x and y in 0..1; Canvas: Size() and Pivot()
    // giving x and y.
    template <typename Canvas, typename Camera>
    static Vector2 WorldToCanvasPosition(const Canvas& canvas, const Camera& camera,
                                         const Vector3& position) {
        const auto viewport = camera.WorldToViewportPoint(position);
        const auto size = canvas.Size();
        const auto pivot = canvas.Pivot();
        return {static_cast<float>(viewport.x * size.x - size.x * pivot.x),
                static_cast<float>(viewport.y * size.y - size.y * pivot.y)};
    }

    // Compares two UTF-8 texts by the collation of the device's current culture: negative, 0 or
    // positive.
    static int Compare(std::string_view strA, std::string_view strB, bool ignoreCase);

    // The quotient of a by b truncated toward zero; the remainder (with the sign of a) goes to result.
    static int DivRem(int a, int b, int& result);
    static long long DivRem(long long a, long long b, long long& result);
};

}  // namespace Quarvel
