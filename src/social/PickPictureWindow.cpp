// PickPictureWindow: the prompt's text and its cancel button.
#include "social/PickPictureWindow.h"

#include "social/FriendViews.h"

#include "platform/device/GalleryPicker.h"

void PickPictureWindow::Render(bool systemDialog) {
    FriendViews::Write(contentLabel, systemDialog ? DialogText : DropText);
}

void PickPictureWindow::OnInitialized() {
    // The pick's completion closes this prompt.
    FriendViews::Wire(cancelButton, [] { Platform::GalleryPicker::Instance().Cancel(); });
}
