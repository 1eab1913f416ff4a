// Vector3: a plain 3D position (world or local), as sounds and pooled elements are placed.
#pragma once

namespace Quarvel {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const Vector3&) const = default;
};

}  // namespace Quarvel
