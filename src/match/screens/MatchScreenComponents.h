// MatchScreenComponents: registers the question, lifeline, post-game and level-up behaviours with the
// layout loader. Call once, before any layout is loaded.
#pragma once

void RegisterMatchScreenComponents();
