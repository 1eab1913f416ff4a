// EventsWindow: the back button.
#include "setup/EventsWindow.h"

void EventsWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    if (auto* button = backButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([this] { CloseWindow(); });
    }
}
