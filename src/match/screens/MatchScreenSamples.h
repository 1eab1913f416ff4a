// MatchScreenSamples: example content for the pictures of the match screens (--screenshot and the
// screenshot test), so each window is drawn as a player would see it in a match.
#pragma once

#include <string_view>

namespace MatchScreenSamples {

// Fills the window with that id with a sample question, players or results; other ids are left alone.
void Stage(std::string_view windowId);
// Once the window is open (the post-game renders only then).
void AfterOpen(std::string_view windowId);

}  // namespace MatchScreenSamples
