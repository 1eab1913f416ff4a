// TabManager: collecting the row's tabs.
#include "shell/TabManager.h"

#include "platform/ui/Node.h"

namespace Quarvel::UI {

// Rebuilds the row from the direct children, skipping those without a Tab, and gives each tab the
// manager its Select needs.
void TabManager::Start() {
    tabs.clear();
    for (const auto& child : GetNode().Children()) {
        Tab* tab = child->GetComponent<Tab>();
        if (!tab) continue;
        tab->ResetTab();
        tab->manager = this;
        tabs.emplace_back(tab);
    }
}

}  // namespace Quarvel::UI
