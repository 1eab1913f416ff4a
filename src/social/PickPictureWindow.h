// PickPictureWindow: the prompt shown while a picture is being picked ("PickPicture"). It says how to
// answer (the desktop's dialog or a drop on the window) and cancels the pick. Main thread only.
#pragma once

#include "shell/Window.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WeakRef.h"

class PickPictureWindow : public Platform::Component<PickPictureWindow, Quarvel::UI::Window> {
  public:
    static constexpr const char* DropText = "Drop a picture on the window to use it as your avatar.";
    static constexpr const char* DialogText =
        "Choose a picture in the file dialog, or drop one on the window.";

    // systemDialog: whether the desktop's file dialog is open beside the prompt.
    void Render(bool systemDialog);
    void OnInitialized() override;

    Platform::WeakRef<Platform::Label> contentLabel;
    Platform::WeakRef<Platform::Button> cancelButton;
};
