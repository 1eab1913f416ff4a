// EventsWindow: the back button.
#include "setup/EventsWindow.h"

#include "setup/SetupWindows.h"

void EventsWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    // The same wiring as in CategoryWindow and ModeGameWindow: a press hands over this window.
    SetupWindows::SetAction(backButton.Get(), [this] { SetupWindows::BackToMainMenu(*this); });
}
