// Tests of the resource path rule that data tables use to name shipped assets.
#include "util/ResourcePath.h"

#include <gtest/gtest.h>

namespace {

using Quarvel::ResourcePath;
using Status = ResourcePath::Status;

TEST(ResourcePath, OnlyThreePiecesNameAResource) {
    const std::tuple<const char*, Status, const char*, const char*> cases[] = {
        {"", Status::Empty, "", ""},
        {"Resources/audio/sfx/ding.ogg", Status::Valid, "audio/sfx/ding", "ogg"},
        {"Assets/Resources/music/loop_a.ogg", Status::Valid, "music/loop_a", "ogg"},
        {"audio/ding", Status::Invalid, "", ""},                   // one piece
        {"audio/ding.ogg", Status::Invalid, "", ""},               // two pieces
        {"Resources/audio/ding.v2.ogg", Status::Invalid, "", ""},  // a dot too many
        {"Resources/a/Resources/b.ogg", Status::Invalid, "", ""},  // "Resources/" twice
        {"Resources/../secret.ogg", Status::Invalid, "", ""},
    };
    for (const auto& [path, status, name, extension] : cases) {
        const auto parsed = ResourcePath::Parse(path);
        EXPECT_EQ(parsed.status, status) << path;
        EXPECT_EQ(parsed.name, name) << path;
        EXPECT_EQ(parsed.extension, extension) << path;
    }
}

}  // namespace
