// AvatarComponents: the binding table of the picture prompt.
#include "social/AvatarComponents.h"

#include "social/PickPictureWindow.h"

#include "platform/ui/ComponentRegistry.h"

// Binds the picture prompt's id, text label and cancel button to layout field names; the label and
// the button are marked required, the id is not.
void RegisterAvatarComponents() {
    using Platform::Need;
    using Quarvel::UI::Window;
    auto& r = Platform::ComponentRegistry::Instance();
    r.Register<PickPictureWindow>("PickPictureWindow")
        .Field("id", &Window::id)
        .Field("contentLabel", &PickPictureWindow::contentLabel, Need::Required)
        .Field("cancelButton", &PickPictureWindow::cancelButton, Need::Required);
}
