// AvatarPicture: turns a picture file the player chose into the avatar that is uploaded: the file's
// header is read first and a picture of too many pixels is refused before anything is decoded; the
// rest is decoded (SDL_image), its middle square scaled down to the avatar's side with area averaging,
// turned as a photo's Exif orientation says, and encoded as PNG. Slow for a big photo: call it off the
// main thread. Safe on any thread.
#pragma once

#include "platform/net/PictureDecoder.h"
#include "platform/ui/Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

struct AvatarLimits {
    // The avatar's side (smaller pictures keep theirs; none is enlarged): the largest avatar on screen
    // is 240 reference pixels. Avatars are drawn in circles, so they are square.
    int side = 256;
    // The largest picture decoded: 50 megapixels holds every phone and camera photo of today (48 MP
    // sensors included) and needs 200 MB as RGBA; 40,000 × 40,000 would need 6.4 GB and is refused
    // from its header alone.
    std::uint64_t maxPixels = 50'000'000;
    // The picture service's own upload limits: 2 MiB and 2048 pixels on a side.
    std::size_t maxPngBytes = 2 * 1024 * 1024;
    int maxPngSide = 2048;
};

struct AvatarPicture {
    enum class Problem {
        None,
        Unreadable,  // no such file, no permission, a folder
        Empty,
        NotPicture,  // neither PNG nor JPEG
        TooLarge,    // more pixels than maxPixels
        Broken,      // starts like a picture but does not decode
        TooBig,      // the encoded avatar is over the upload limit
    };

    Problem problem = Problem::None;
    std::string detail;  // for the log
    int sourceWidth = 0;
    int sourceHeight = 0;
    Picture picture;  // the avatar, side × side RGBA
    std::string png;  // the same, encoded

    bool Ok() const { return problem == Problem::None; }

    static AvatarPicture Prepare(const std::string& path, const AvatarLimits& limits = {});
    // PNG and JPEG only, the formats every decoded picture is kept to.
    using Format = PictureDecoder::Format;
    struct Header {
        Format format = Format::None;  // None: neither, or the header is cut short
        std::uint32_t width = 0, height = 0;
        int orientation = 1;  // a JPEG's Exif orientation, 1 to 8 (1: as stored)
    };
    // What a picture file's header declares, read without decoding anything.
    static Header ReadHeader(const std::string& path);
    // The middle square of RGBA pixels, area-averaged into side × side.
    static Picture Fit(const Picture& source, int side);
    // The same from RGBA rows `pitch` bytes apart.
    static Picture Fit(const std::uint8_t* pixels, int width, int height, std::size_t pitch, int side);
};

}  // namespace Platform
