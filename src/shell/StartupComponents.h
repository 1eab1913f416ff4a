// StartupComponents: registers start-up's behaviours (the start screen, the scene-load marker) with the
// layout loader. Call once, before any layout is loaded.
#pragma once

namespace Quarvel::UI {

void RegisterStartupComponents();

}  // namespace Quarvel::UI
