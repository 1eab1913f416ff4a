// Carousel: a horizontal scroll view whose pages (the content's active children) each fill the
// viewport and which always comes to rest on one page. While arranging automatically it lays the
// pages out side by side and glides to the chosen page.
#pragma once

#include "platform/ui/ScrollView.h"

namespace Platform {

class Carousel : public Component<Carousel, ScrollView> {
  public:
    Carousel() {
        horizontal = true;
        vertical = false;
        inertia = false;
    }
    Carousel(const Carousel&) = default;

    int PageCount() const;
    int CurrentPage() const { return page; }
    // Glides to a page (wrapping around at either end).
    void ScrollTo(int index);
    void ScrollNext() { ScrollTo(page + 1); }
    void StartAutoArrange();
    void StopAutoArrange() { autoArrange = false; }
    bool IsArranging() const { return autoArrange; }

    void OnEndDrag(const PointerEvent& e) override;
    void Update(double seconds) override;
    void ArrangeChildren() override;

    float snapSpeed = 12;    // share of the remaining distance covered per second, roughly
    float flickSpeed = 600;  // reference pixels per second that turn a short drag into a page turn

  private:
    float PageWidth() const;
    bool autoArrange = true;
    bool arranged = false;
    int page = 0;
};

}  // namespace Platform
