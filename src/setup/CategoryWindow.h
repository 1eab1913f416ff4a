// CategoryWindow: the list of categories ("Category"). The featured category, open to every player
// for a limited period, comes first with its countdown; the others carry the membership mark. The
// featured category is asked of the server only when none is known or its period has ended.
#pragma once

#include "setup/CategoryObject.h"

#include "shell/SlideWindow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <vector>

class CategoryWindow : public Platform::Component<CategoryWindow, Quarvel::UI::SlideWindow> {
  public:
    void OnInitialized() override;
    void OnWindowOpened() override;
    // One entry per category in list order, the featured one moved to the front.
    void RenderList();

    Platform::WeakRef<Platform::Node> categoryTemplate;
    Platform::WeakRef<Platform::Node> categoryParent;
    std::vector<Platform::WeakRef<CategoryObject>> entries;
    Platform::WeakRef<Platform::Button> backButton;
    Platform::WeakRef<Platform::Node> emptyNotice;  // shown while there is no category to list

  private:
    void ClearEntries();
    // Counts openings, so the featured reply of an earlier opening does not render over a later one.
    std::uint64_t opening = 0;
};
