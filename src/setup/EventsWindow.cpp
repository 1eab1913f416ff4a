// EventsWindow: the back button.
#include "setup/EventsWindow.h"

#include "setup/SetupWindows.h"

void EventsWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    if (auto* button = backButton.Get()) {
        button->onClick.RemoveAll();
        button->onClick.Add([this] { SetupWindows::BackToMainMenu(*this); });
    }
}
