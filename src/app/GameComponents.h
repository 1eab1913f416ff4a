// GameComponents: every behaviour the shipped layouts name, registered once before a scene loads.
// The client and every test that loads the shipped scenes call this one list, so a new screen's
// components are added in one place.
#pragma once

void RegisterGameComponents();
