// Decoding downloaded pictures: the pixels in RGBA order, and refusals of what is no picture or claims
// a size no picture of ours has, before anything large is allocated.
#include "http/TestPicture.h"
#include "platform/net/PictureDecoder.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
