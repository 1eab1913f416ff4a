// AudioComponents: puts the sound components of screen elements into the layout files' component
// registry.
#pragma once

namespace Quarvel::Audio {

// UIClickSound and UIHoverSound with their layout fields. Call once at start-up, before layouts
// load; calling again changes nothing.
void RegisterAudioComponents();

}  // namespace Quarvel::Audio
