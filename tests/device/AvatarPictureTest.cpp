// The avatar's picture preparation on real files: what is refused (and before decoding, when the
// header says too much), and what an accepted picture becomes.
#include "platform/device/AvatarPicture.h"

#include "storage/TempFolder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <string>

using Platform::AvatarLimits;
using Platform::AvatarPicture;
using Problem = AvatarPicture::Problem;

namespace {

using Colour = std::array<std::uint8_t, 4>;

// Draws a picture of that size pixel by pixel and saves it as PNG or JPEG.
void Write(const std::string& path, int width, int height, const std::function<Colour(int, int)>& colour,
           bool jpeg = false) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            std::copy(c.begin(), c.end(), row + x * 4);
        }
    }
    ASSERT_EQ(jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str()), 0)
        << IMG_GetError();
    SDL_FreeSurface(surface);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Only a header: a picture of that size, with no pixels after it.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0);
}
std::string JpegHeader(std::uint16_t width, std::uint16_t height) {
    const auto be16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // SOI, an APP0 block the size walk must step over, then the frame header.
    return std::string("\xff\xd8\xff\xe0", 4) + be16(16) +
           std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) + std::string("\xff\xc0", 2) + be16(17) +
           "\x08" + be16(height) + be16(width) + "\x03";
}

Colour PixelOf(const Platform::Picture& picture, int x, int y) {
    const auto* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Near(const Colour& a, const Colour& b, int tolerance = 6) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

}  // namespace

TEST(AvatarPicture, FilesAreRefusedOrBecomeASquareAvatarWithinTheUploadLimits) {
    Testing::TempFolder folder;
    const Colour teal{0x1E, 0xC8, 0xA0, 0xFF};
    const auto solid = [teal](int, int) { return teal; };
    Write(folder.File("small.png"), 120, 80, solid);
    Write(folder.File("photo.jpg"), 640, 480, solid, true);
    // A 20-megapixel photo, with some detail for the encoder.
    Write(
        folder.File("big.jpg"), 5472, 3648,
        [](int x, int y) {
            return Colour{static_cast<std::uint8_t>(x * 255 / 5472),
                          static_cast<std::uint8_t>(y * 255 / 3648), 0x80, 0xFF};
        },
        true);
    WriteBytes(folder.File("notes.png"), "shopping: eggs, milk, bread\n");
    WriteBytes(folder.File("empty.png"), "");
    WriteBytes(folder.File("moving.gif"), std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00,", 14));
    WriteBytes(folder.File("huge.png"), PngHeader(40000, 40000));
    WriteBytes(folder.File("huge.jpg"), JpegHeader(40000, 40000));
    WriteBytes(folder.File("nothing.png"), PngHeader(0, 10));
    {
        std::ifstream in(folder.File("small.png"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        WriteBytes(folder.File("cut.png"), bytes.substr(0, bytes.size() / 2));
    }

    const struct {
        const char* file;
        Problem problem;
        int side;  // of the avatar, when accepted
        const char* detail;
    } cases[] = {
        {"small.png", Problem::None, 80, ""},  // smaller than the avatar: not enlarged
        {"photo.jpg", Problem::None, 256, ""},
        {"big.jpg", Problem::None, 256, ""},
        {"notes.png", Problem::NotPicture, 0, "not a PNG or JPEG"},
        {"empty.png", Problem::Empty, 0, "empty"},
        {"moving.gif", Problem::NotPicture, 0, "not a PNG or JPEG"},  // only those two decoders see a file
        {"huge.png", Problem::TooLarge, 0, "40000x40000 is over 50000000 pixels"},  // from the header
        {"huge.jpg", Problem::TooLarge, 0, "40000x40000 is over 50000000 pixels"},
        {"nothing.png", Problem::Broken, 0, "no pixels"},
        {"cut.png", Problem::Broken, 0, ""},
        {"missing.png", Problem::Unreadable, 0, "no such file"},
        {"", Problem::Unreadable, 0, "a folder"},  // the folder itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = AvatarPicture::Prepare(folder.File(c.file));
        EXPECT_EQ(result.problem, c.problem) << result.detail;
        EXPECT_NE(result.detail.find(c.detail), std::string::npos) << result.detail;
        if (c.problem != Problem::None) {
            EXPECT_TRUE(result.png.empty());
            continue;
        }
        ASSERT_EQ(result.picture.width, c.side);
        ASSERT_EQ(result.picture.height, c.side);
        EXPECT_LE(result.png.size(), AvatarLimits{}.maxPngBytes);
        // The PNG is the picture: it decodes to the same size and colours.
        SDL_RWops* stream = SDL_RWFromConstMem(result.png.data(), static_cast<int>(result.png.size()));
        SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 1, "PNG");
        ASSERT_NE(decoded, nullptr) << IMG_GetError();
        EXPECT_EQ(decoded->w, c.side);
        EXPECT_EQ(decoded->h, c.side);
        SDL_FreeSurface(decoded);
        if (std::string(c.file) != "big.jpg") {
            EXPECT_TRUE(Near(PixelOf(result.picture, c.side / 2, c.side / 2), teal));
            EXPECT_TRUE(Near(PixelOf(result.picture, 0, 0), teal));  // filled to the corner
        }
    }
    const auto big = AvatarPicture::Prepare(folder.File("big.jpg"));
    EXPECT_EQ(big.sourceWidth, 5472);
    EXPECT_EQ(big.sourceHeight, 3648);
    // The middle square: from x = 912 to 4560 of 5472, so its left edge is a quarter of the way red.
    EXPECT_NEAR(PixelOf(big.picture, 0, 128)[0], 912 * 255 / 5472, 8);
    EXPECT_NEAR(PixelOf(big.picture, 255, 128)[0], 4560 * 255 / 5472, 8);

    // An encoded avatar over the upload limit is refused, not sent.
    AvatarLimits tight;
    tight.maxPngBytes = 64;
    const auto over = AvatarPicture::Prepare(folder.File("big.jpg"), tight);
    EXPECT_EQ(over.problem, Problem::TooBig) << over.detail;
    EXPECT_TRUE(over.png.empty());
}

TEST(AvatarPicture, FittingAveragesAreasOfTheMiddleSquareAndWeighsColoursByAlpha) {
    const auto make = [](int w, int h, const std::function<Colour(int, int)>& colour) {
        Platform::Picture p;
        p.width = w;
        p.height = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Colour c = colour(x, y);
                p.rgba.insert(p.rgba.end(), c.begin(), c.end());
            }
        return p;
    };
    // Red, green and blue thirds: only the green middle is kept.
    const auto stripes = make(300, 100, [](int x, int) {
        return x < 100 ? Colour{255, 0, 0, 255} : x < 200 ? Colour{0, 255, 0, 255} : Colour{0, 0, 255, 255};
    });
    const auto middle = AvatarPicture::Fit(stripes, 50);
    for (const auto& [x, y] : {std::pair{0, 0}, {49, 0}, {0, 49}, {49, 49}, {25, 25}})
        EXPECT_EQ(PixelOf(middle, x, y), (Colour{0, 255, 0, 255})) << x << "," << y;

    // A fine checkerboard becomes grey, not black or white as picking pixels would make it.
    const auto checker = make(64, 64, [](int x, int y) {
        return (x + y) % 2 ? Colour{255, 255, 255, 255} : Colour{0, 0, 0, 255};
    });
    EXPECT_TRUE(Near(PixelOf(AvatarPicture::Fit(checker, 8), 3, 3), Colour{128, 128, 128, 255}, 1));

    // A transparent red row lends no red to the opaque blue below it.
    const auto edge = make(2, 2, [](int, int y) {
        return y == 0 ? Colour{255, 0, 0, 0} : Colour{0, 0, 255, 255};
    });
    EXPECT_TRUE(Near(PixelOf(AvatarPicture::Fit(edge, 1), 0, 0), Colour{0, 0, 255, 128}, 1));
}

TEST(AvatarPicture, APhotosExifOrientationTurnsTheAvatar) {
    Testing::TempFolder folder;
    // Stored as the sensor saw it: red above, blue below.
    Write(
        folder.File("stored.jpg"), 200, 100,
        [](int, int y) {
            return y < 50 ? Colour{255, 0, 0, 255} : Colour{0, 0, 255, 255};
        },
        true);
    std::ifstream in(folder.File("stored.jpg"), std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    // An APP1 Exif block right after the start marker, its one entry the orientation.
    const auto withOrientation = [&](int orientation, bool bigEndian) {
        const char o = static_cast<char>(orientation);
        const std::string tiff = bigEndian
                                     ? std::string("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) +
                                           o + std::string("\0\0\0\0\0\0", 6)
                                     : std::string("II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18) +
                                           o + std::string("\0\0\0\0\0\0\0", 7);
        const std::string payload = std::string("Exif\0\0", 6) + tiff;
        const auto length = static_cast<std::uint16_t>(payload.size() + 2);
        return jpeg.substr(0, 2) + "\xff\xe1" + static_cast<char>(length >> 8) +
               static_cast<char>(length & 0xff) + payload + jpeg.substr(2);
    };
    const Colour red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const struct {
        int orientation;
        bool bigEndian;
        Colour top, bottom, left, right;
    } cases[] = {
        {1, true, red, blue, Colour{}, Colour{}},
        {3, false, blue, red, Colour{}, Colour{}},  // upside down
        {6, true, Colour{}, Colour{}, blue, red},   // turned a quarter clockwise
        {8, false, Colour{}, Colour{}, red, blue},  // a quarter the other way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string file = folder.File("turned-" + std::to_string(c.orientation) + ".jpg");
        WriteBytes(file, withOrientation(c.orientation, c.bigEndian));
        EXPECT_EQ(AvatarPicture::ReadHeader(file).orientation, c.orientation);
        const auto result = AvatarPicture::Prepare(file);
        ASSERT_TRUE(result.Ok()) << result.detail;
        ASSERT_EQ(result.picture.width, 100);
        const auto check = [&](int x, int y, const Colour& expected) {
            if (expected[3] == 0) return;  // not looked at
            EXPECT_TRUE(Near(PixelOf(result.picture, x, y), expected, 40)) << x << "," << y;
        };
        check(50, 10, c.top);
        check(50, 90, c.bottom);
        check(10, 50, c.left);
        check(90, 50, c.right);
    }
}
