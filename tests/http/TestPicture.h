// TestPicture: small PNG files made on the spot, for the decoder and the avatar downloads.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Testing {

// A width × height PNG whose top-left pixel is pure red and the rest half-transparent blue.
inline std::vector<std::uint8_t> TestPng(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 255, 128));
    SDL_Rect corner{0, 0, 1, 1};
    SDL_FillRect(surface, &corner, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    std::vector<std::uint8_t> bytes(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(IMG_SavePNG_RW(surface, out, 0), 0) << IMG_GetError();
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

}  // namespace Testing
