// Picture port tests over HTTPS: shipped category and question pictures, and avatar uploads with
// their refusals.
#include "HttpsFetch.h"
#include "MultipartForm.h"
#include "PngEncoder.h"
#include "ServerLauncher.h"
#include "TestClient.h"

#include <gtest/gtest.h>

namespace ServerTesting {
namespace {

// Fetches and uploads pictures over the HTTPS port of a running server and compares status,
// content type and exact bytes; the last test parses multipart bodies directly, with no server.
// Valid images come from the encoder, while Chunk and Header build single PNG pieces so that a
// sound header can be paired with bad pixel data. Accounts are made through the game port first,
// since an upload must carry a user id and its token. After a run of refusals the avatar is
// fetched again to show that the stored picture did not change.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::string SolidPng(std::uint32_t width, std::uint32_t height) {
    // Four bytes a pixel, all alike. Even 2049 x 1 is just 8196 bytes of pixels, so a refusal of
    // that image is about its side and not its file size.
    return Server::PngEncoder::Encode(width, height, std::vector<std::uint8_t>(width * height * 4, 0x80));
}

// Pixels that do not compress: a file about as large as its pixels.
std::string NoisyPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    std::uint32_t state = 1;
    for (auto& byte : pixels) {
        // The unsigned product wraps at 32 bits, and the fixed start gives the same picture on
        // every run. The first step yields 1015568748, whose top byte is 60. The top byte is used
        // because the low bits of such a generator repeat after short cycles.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return Server::PngEncoder::Encode(width, height, pixels);
}

// One PNG chunk: length, type, data and its CRC.
std::string Chunk(const std::string& type, const std::string& data) {
    // PNG stores numbers with the high byte first: 16 becomes 00 00 00 10.
    auto word = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : type + data) {
        // Without the cast a negative char such as 0x89 would be sign-extended and flip the upper
        // 24 bits of the CRC as well.
        crc ^= static_cast<unsigned char>(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied just for set bits.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The length counts the data alone, while the CRC covers type and data.
    return word(static_cast<std::uint32_t>(data.size())) + type + data + word(crc ^ 0xFFFFFFFFu);
}

// A header chunk for 8-bit RGBA pixels of this size.
std::string Header(std::uint32_t width, std::uint32_t height) {
    std::string data;
    for (const std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift);
    // Depth 8, colour type 6 (RGBA), then three zero bytes. The explicit length of 5 is needed
    // because construction from the bare literal would stop at the first zero byte, after two.
    data += std::string("\x08\x06\x00\x00\x00", 5);
    return Chunk("IHDR", data);
}

class PictureProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server.Start()) << "vorlo-server did not start"; }

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(server.ImagePort()) + path;
    }

    // The type argument changes only what the form declares for the avatar part, so the same PNG
    // bytes can be sent under another label.
    FetchResult Upload(const std::string& user, const std::string& token, const std::string& png,
                       const std::string& type = "image/png") {
        return HttpsPostForm(
            Url("/image/avatar/upload"), server.CaFile(),
            {{"user", user, "", ""}, {"token", token, "", ""}, {"avatar", png, "image.png", type}});
    }

    ServerLauncher server;
};

TEST_F(PictureProtocolTest, CategoryAndQuestionPicturesAreServedForTheBankIds) {
    for (const std::string path : {"/image/category/1", "/image/category/11", "/image/question/304"}) {
        const FetchResult picture = HttpsGet(Url(path), server.CaFile());
        ASSERT_EQ(picture.status, 200) << path << " " << picture.error;
        EXPECT_EQ(picture.contentType, "image/png");
        EXPECT_TRUE(picture.body.starts_with(kPngSignature)) << path;
    }
    // Two categories must differ, so one placeholder served for every id would not pass.
    EXPECT_NE(HttpsGet(Url("/image/category/1"), server.CaFile()).body,
              HttpsGet(Url("/image/category/2"), server.CaFile()).body);
    // Question 1 has no picture; 999 is no category; the rest are not ids.
    for (const std::string path :
         {"/image/question/1", "/image/category/999", "/image/category/", "/image/category/1.png",
          "/image/question/304/1", "/image/category/%31", "/image/questions/304"})
        EXPECT_EQ(HttpsGet(Url(path), server.CaFile()).status, 404) << path;
}

TEST_F(PictureProtocolTest, AnUploadedAvatarReplacesTheDefaultOnlyForTheTokenHolder) {
    TestClient client(server.GamePort(), server.CaFile());
    const Json created = client.Request("account/create", {{"handle", "Portrait"}})["data"];
    const std::string user = std::to_string(created.value("userId", 0));
    const std::string token = created.value("token", "");
    TestClient otherClient(server.GamePort(), server.CaFile());
    const Json other = otherClient.Request("account/create", {{"handle", "Impostor"}})["data"];
    // Fetched before the upload, so this is the default picture that the new one has to differ
    // from.
    const std::string before = HttpsGet(Url("/image/avatar/" + user), server.CaFile()).body;

    const std::string avatar = SolidPng(64, 48);
    const FetchResult uploaded = Upload(user, token, avatar);
    ASSERT_EQ(uploaded.status, 200) << uploaded.error << uploaded.body;
    const FetchResult served = HttpsGet(Url("/image/avatar/" + user), server.CaFile());
    EXPECT_EQ(served.contentType, "image/png");
    // The stored file comes back byte for byte, not encoded anew.
    EXPECT_EQ(served.body, avatar);
    EXPECT_NE(served.body, before);

    struct Case {
        std::string what;
        FetchResult result;
        long status;
    };
    // The uploads run in order while this list is built, before any status is compared. The sizes
    // sit just past their limits: 2049 is one over 2048 on a side, and 1024 x 513 x 4 is 2101248
    // bytes of pixels, 4096 more than 2 MiB.
    const std::vector<Case> refused = {
        {"another player's token", Upload(user, other.value("token", ""), SolidPng(8, 8)), 403},
        {"no token", Upload(user, "", SolidPng(8, 8)), 403},
        {"user not a number", Upload(user + "x", token, SolidPng(8, 8)), 403},
        {"not a PNG", Upload(user, token, "GIF89a not a picture at all, really not one"), 415},
        {"PNG bytes of another type", Upload(user, token, SolidPng(8, 8), "image/jpeg"), 415},
        {"too many pixels on a side", Upload(user, token, SolidPng(2049, 1)), 413},
        {"over 2 MiB", Upload(user, token, NoisyPng(1024, 513)), 413},
        {"a body over the port's limit", Upload(user, token, NoisyPng(1024, 600)), 413},
        {"no avatar part",
         HttpsPostForm(Url("/image/avatar/upload"), server.CaFile(),
                       {{"user", user, "", ""}, {"token", token, "", ""}}),
         400},
        {"not a form", HttpsPost(Url("/image/avatar/upload"), server.CaFile(), "{}"), 400},
    };
    for (const Case& entry : refused)
        EXPECT_EQ(entry.result.status, entry.status) << entry.what << " " << entry.result.error;
    EXPECT_EQ(HttpsGet(Url("/image/avatar/" + user), server.CaFile()).body,
              avatar);  // refusals change nothing
}

TEST_F(PictureProtocolTest, OnlyAvatarsThatDecodeToTheirEndAreStored) {
    TestClient client(server.GamePort(), server.CaFile());
    const Json created = client.Request("account/create", {{"handle", "Decoder"}})["data"];
    const std::string user = std::to_string(created.value("userId", 0));
    const std::string token = created.value("token", "");
    const std::string before = HttpsGet(Url("/image/avatar/" + user), server.CaFile()).body;

    const std::string good = SolidPng(16, 16);
    // A chunk starts with its four-byte length, so it begins four bytes before its type name.
    const std::size_t idat = good.find("IDAT") - 4;
    const std::string pixels = good.substr(idat, good.find("IEND") - 4 - idat);  // the IDAT chunk
    const std::string end = Chunk("IEND", "");
    std::string badCrc = good;
    // The last byte before the IEND chunk is the end of the pixel chunk's CRC. Flipping one bit
    // there leaves the pixels intact, so only a decoder that checks the CRC refuses the file.
    badCrc[idat + pixels.size() - 1] ^= 0x01;
    // A zlib header, then a deflate block of the reserved type.
    const std::string badZlib =
        std::string(kPngSignature) + Header(16, 16) + Chunk("IDAT", "\x78\x01\x07garbage") + end;
    struct Case {
        std::string what;
        std::string png;
        long status;
    };
    // The 64 x 64 header calls for 64 rows of 257 bytes, 16448 in all, but the 16 x 16 pixels
    // supply 16 rows of 65, or 1040. The huge header carries the same short pixel chunk and still
    // gets 413 instead of 415, so its dimensions are judged before its pixels.
    const std::vector<Case> cases = {
        {"cut in the middle", good.substr(0, good.size() / 2), 415},
        {"a pixel chunk with a wrong CRC", badCrc, 415},
        {"a broken zlib stream", badZlib, 415},
        {"a header larger than its pixels", std::string(kPngSignature) + Header(64, 64) + pixels + end, 415},
        {"a valid header over garbage",
         std::string(kPngSignature) + Header(16, 16) + std::string(300, '\x5a'), 415},
        {"huge dimensions", std::string(kPngSignature) + Header(100000, 100000) + pixels + end, 413},
    };
    for (const Case& c : cases) {
        const FetchResult result = Upload(user, token, c.png);
        EXPECT_EQ(result.status, c.status) << c.what << " " << result.error;
    }
    EXPECT_EQ(HttpsGet(Url("/image/avatar/" + user), server.CaFile()).body, before);

    // The same account and token succeed here, so the refusals above were about the pictures.
    ASSERT_EQ(Upload(user, token, good).status, 200);
    EXPECT_EQ(HttpsGet(Url("/image/avatar/" + user), server.CaFile()).body, good);
}

}  // namespace
}  // namespace ServerTesting

namespace ServerTesting {
namespace {

TEST(MultipartFormTest, PartsAreFoundByNameAndBrokenBodiesAreRefused) {
    // The body also covers text before the first delimiter, a header name in lower case and a
    // boundary that is quoted in the content type but bare in the body.
    const std::string body =
        "preamble\r\n--XyZ\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n42\r\n"
        "--XyZ\r\ncontent-disposition: form-data; name=\"avatar\"; filename=\"image.png\"\r\n"
        "Content-Type: image/png\r\n\r\nbytes--XyZ\nmore\r\n--XyZ\r\n"
        "Content-Disposition: form-data; name=\"user\"\r\n\r\n7\r\n--XyZ--\r\n";
    const auto form = Server::MultipartForm::Parse("multipart/form-data; boundary=\"XyZ\"", body);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->at("user").data, "42");                  // the first of two parts with one name
    EXPECT_EQ(form->at("avatar").data, "bytes--XyZ\nmore");  // a delimiter needs its line break
    EXPECT_EQ(form->at("avatar").fileName, "image.png");
    EXPECT_EQ(form->at("avatar").contentType, "image/png");

    // One valid part, complete once "--b--" follows. The first three cases reuse it, so each of
    // them fails for a single reason.
    const std::string part = "--b\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n42\r\n";
    struct Case {
        std::string what, contentType, body;
    };
    for (const Case& refused : std::vector<Case>{
             {"not a form", "application/json", part + "--b--"},
             {"no boundary", "multipart/form-data", part + "--b--"},
             {"no closing delimiter", "multipart/form-data; boundary=b", part},
             {"headers never end", "multipart/form-data; boundary=b",
              "--b\r\nContent-Disposition: form-data"},
             {"a part without a name", "multipart/form-data; boundary=b", "--b\r\nX: y\r\n\r\n1\r\n--b--"},
             {"a header without a colon", "multipart/form-data; boundary=b",
              "--b\r\nbroken\r\n\r\n1\r\n--b--"},
             {"no delimiter at all", "multipart/form-data; boundary=b", "just text"},
         })
        EXPECT_FALSE(Server::MultipartForm::Parse(refused.contentType, refused.body)) << refused.what;
}

}  // namespace
}  // namespace ServerTesting
