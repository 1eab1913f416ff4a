// RoundScreenComponents: registers the round screens (round intro, reveal panel, match found,
// pre-game and its offer, result, standings, victory) with the layout loader. Call once, before any
// layout is loaded.
#pragma once

void RegisterRoundScreenComponents();
