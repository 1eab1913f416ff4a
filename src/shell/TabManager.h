// TabManager: a row of tabs, one Tab on each direct child node. When it starts every tab is reset
// (overlay hidden, linked window closed) and joins the row in order.
#pragma once

#include "shell/Tab.h"

#include "platform/ui/Behaviour.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace Quarvel::UI {

class TabManager : public Platform::Component<TabManager> {
  public:
    void Start() override;

    std::vector<Platform::WeakRef<Tab>> tabs;
};

}  // namespace Quarvel::UI
