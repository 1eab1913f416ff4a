// Decoding downloaded pictures: the pixels in RGBA order, and refusals of what is no picture or claims
// a size no picture of ours has, before anything large is allocated.
#include "http/TestPicture.h"
#include "platform/net/PictureDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Platform::PictureDecoder;

TEST(PictureDecoder, DecodesAPngIntoRgbaRowsFromTheTop) {
    const auto png = Testing::TestPng(4, 3);
    const auto picture = PictureDecoder::Decode(png);

    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 3);
    ASSERT_EQ(picture->rgba.size(), 4u * 3u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(picture->rgba.begin(), picture->rgba.begin() + 8),
              (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(std::vector<std::uint8_t>(picture->rgba.end() - 4, picture->rgba.end()),
              (std::vector<std::uint8_t>{0, 0, 255, 128}));
}

// A real PNG whose header is changed to claim another size.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
    auto png = Testing::TestPng(1, 1);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

TEST(PictureDecoder, RefusesWhatIsNoPictureOrIsOutOfBounds) {
    const auto png = Testing::TestPng(2, 2);
    // A JPEG start and a baseline frame header for 65535 × 65535, and nothing after it.
    const std::vector<std::uint8_t> hugeJpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff,
                                                0xc0, 0x00, 0x11, 0x08, 0xff, 0xff, 0xff, 0xff, 0x03};
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "No picture data"},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}, "Not a picture"},
        {"cut short", std::vector<std::uint8_t>(png.begin(), png.begin() + 40), "Not a picture"},
        {"huge png", PngClaiming(100000, 100000), "Picture of 100000x100000 is out of bounds"},
        {"wide png", PngClaiming(PictureDecoder::MaxSide + 1, 1), "out of bounds"},
        {"zero png", PngClaiming(0, 5), "out of bounds"},
        {"huge jpeg", hugeJpeg, "Picture of 65535x65535 is out of bounds"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(PictureDecoder::Decode(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// A 2 × 2 JPEG made on the spot.
std::vector<std::uint8_t> TestJpeg() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 200, 0, 255));
    std::vector<std::uint8_t> bytes(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(IMG_SaveJPG_RW(surface, out, 0, 90), 0) << IMG_GetError();
    bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Only the PNG and JPEG decoders are reached by a download: the others SDL_image would sniff out
// (GIF, vector pictures) are refused before any decoder sees the bytes.
TEST(PictureDecoder, DecodesOnlyPngAndJpeg) {
    const auto png = Testing::TestPng(3, 2);
    const auto jpeg = TestJpeg();
    // A whole 1 × 1 GIF.
    const std::vector<std::uint8_t> gif = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01,
                                           0x00, 0x80, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00,
                                           0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                           0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    const auto svg = Bytes(
        "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
        "height=\"4\"><rect width=\"4\" height=\"4\" fill=\"red\"/></svg>");
    auto pngThenSvg = std::vector<std::uint8_t>(png.begin(), png.begin() + 33);  // signature and header
    pngThenSvg.insert(pngThenSvg.end(), svg.begin(), svg.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int width;  // 0: refused
        const char* error;
    } cases[] = {
        {"png", png, 3, ""},
        {"jpeg", jpeg, 2, ""},
        {"gif", gif, 0, "not a PNG or JPEG"},
        {"svg", svg, 0, "not a PNG or JPEG"},
        {"png start, svg inside", pngThenSvg, 0, "Not a picture"},
        {"huge header", PngClaiming(1u << 31, 1u << 31), 0, "out of bounds"},
        {"jpeg cut short", std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20), 0, "Not a picture"},
        // A stray byte before a frame header for 4097 × 4097: the decoder would skip it and allocate.
        {"frame behind junk",
         {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0x00, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x10, 0x01,
          0x10, 0x01, 0x03},
         0,
         "its header gives no size"},
        {"three bytes", std::vector<std::uint8_t>(png.begin(), png.begin() + 3), 0, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto picture = PictureDecoder::Decode(c.bytes, &error);
        if (c.width == 0) {
            EXPECT_FALSE(picture) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        } else {
            ASSERT_TRUE(picture) << c.what << ": " << error;
            EXPECT_EQ(picture->width, c.width) << c.what;
            EXPECT_EQ(picture->rgba.size(), static_cast<std::size_t>(c.width * picture->height * 4))
                << c.what;
        }
    }
}

}  // namespace
