// PreGameOfferWindow: the close button.
#include "match/screens/PreGameOfferWindow.h"

// Lets the close button close the window; the handler holds the window weakly and does nothing
// once it is gone.
void PreGameOfferWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    if (auto* button = closeButton.Get()) {
        const Platform::WeakRef<PreGameOfferWindow> self(this);
        button->onClick.Add([self] {
            if (auto* window = self.Get()) window->CloseWindow();
        });
    }
}
