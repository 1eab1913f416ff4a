// EffectComponents: registers the UI effect components and their designer fields with the layout
// loader. Start-up calls it once, before any layout is loaded.
#pragma once

namespace Quarvel::UI {

void RegisterEffectComponents();

}  // namespace Quarvel::UI
