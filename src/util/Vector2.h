// Vector2: a plain 2D point or size in canvas units.
#pragma once

namespace Quarvel {

struct Vector2 {
    float x = 0;
    float y = 0;

    bool operator==(const Vector2&) const = default;
};

}  // namespace Quarvel
