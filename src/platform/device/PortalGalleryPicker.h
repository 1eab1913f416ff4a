// PortalGalleryPicker: the desktop's own file dialog through the file chooser portal (libportal), in a
// session whose bus offers it. Until the session was checked, and in a session without the portal,
// picks fall back to what the default picker does (a drop on the window, a script line).
//
// libportal reports on a GLib main context. That context runs on a thread of the picker's own, so the
// frame loop never waits for D-Bus; results are posted to the main thread.
#pragma once

#include "platform/device/GalleryPicker.h"

#include <atomic>
#include <map>
#include <memory>

namespace Platform {

class PortalGalleryPicker : public GalleryPicker {
  public:
    // Starts the portal's thread, which first checks the session bus for the file chooser.
    PortalGalleryPicker();
    ~PortalGalleryPicker() override;
    PortalGalleryPicker(const PortalGalleryPicker&) = delete;
    PortalGalleryPicker& operator=(const PortalGalleryPicker&) = delete;

    bool ShowsDialog() const override;

    struct Worker;  // the GLib side, shared with the portal's thread

  protected:
    void Open(std::uint64_t serial, const Request& request) override;
    void Close(std::uint64_t serial) override;

  private:
    std::shared_ptr<Worker> worker;
    std::shared_ptr<int> alive = std::make_shared<int>(0);  // posted results check it
    std::map<std::uint64_t, void*> cancellables;            // GCancellable of each open dialog
};

}  // namespace Platform
