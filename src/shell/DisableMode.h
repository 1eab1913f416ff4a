// DisableMode: which other windows close when a window is toggled. Flags; combine them with |.
#pragma once

#include <cstdint>

namespace Quarvel::UI {

enum class DisableMode : std::int32_t {
    None = 1,      // no other window changes
    Siblings = 2,  // the other children of the window's parent close
    Others = 4,    // every other open top-level window, the siblings and the window's children close
    Children = 8,  // the window's children close
};

constexpr DisableMode operator|(DisableMode a, DisableMode b) {
    return static_cast<DisableMode>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr bool HasFlag(DisableMode mode, DisableMode flag) {
    return (static_cast<std::int32_t>(mode) & static_cast<std::int32_t>(flag)) != 0;
}

}  // namespace Quarvel::UI
