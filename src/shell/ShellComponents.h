// ShellComponents: registers the window framework's behaviours (manager, windows, tabs, message and
// loading windows) and the effect components with the layout loader. Start-up calls it once, before
// any layout is loaded.
#pragma once

namespace Quarvel::UI {

void RegisterShellComponents();

}  // namespace Quarvel::UI
