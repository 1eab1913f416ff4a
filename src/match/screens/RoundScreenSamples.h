// RoundScreenSamples: believable content for the round screens when they are drawn on their own
// (the window screenshots), so a picture shows the screen as a player sees it. Sends nothing.
#pragma once

#include <string_view>

// Fills the round screen `windowId` (already open) with sample content; other ids are left alone.
void ShowRoundScreenSample(std::string_view windowId);
