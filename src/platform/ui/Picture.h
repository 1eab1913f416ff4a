// Picture: a decoded image in CPU memory (RGBA, 8 bits a channel, rows top to bottom). Renderers upload
// it to a texture when it is first drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace Platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace Platform
