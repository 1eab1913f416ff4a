// GalleryPicker: lets the player choose one picture file. A pick is asynchronous: it ends once, on the
// main thread, with a path, "cancelled" or an error.
//
// The process's picker comes from Instance(). The default one shows no dialog of its own: the game
// shows a prompt while it waits, and the pick is answered by a file dropped on the window (DropFiles)
// or, in headless and scripted runs, by the script line `pick-file PATH`. A desktop session that offers
// the file chooser portal gets PortalGalleryPicker (PortalGalleryPicker.h) instead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

struct PickResult {
    enum class Outcome { Chosen, Cancelled, Failed };

    Outcome outcome = Outcome::Cancelled;
    std::string path;   // Chosen: the file
    std::string error;  // Failed: why

    static PickResult Chosen(std::string path) { return {Outcome::Chosen, std::move(path), ""}; }
    static PickResult Cancelled() { return {Outcome::Cancelled, "", ""}; }
    static PickResult Failed(std::string error) { return {Outcome::Failed, "", std::move(error)}; }
};

class GalleryPicker {
  public:
    using Completion = std::function<void(const PickResult&)>;

    struct Request {
        std::string title;     // "Select a PNG image"
        std::string mimeType;  // the type offered first ("image/png"); other pictures stay choosable
    };

    virtual ~GalleryPicker() = default;

    static GalleryPicker& Instance();
    // Replaces the process's picker; null goes back to the default one. A pick under way on the old
    // picker is cancelled.
    static void Set(std::shared_ptr<GalleryPicker> picker);

    // Main thread. Starts a pick; one still under way ends first as cancelled. `onDone` runs exactly
    // once, on the main thread, and never before Pick returns.
    void Pick(const Request& request, Completion onDone);
    // Main thread. Ends the pick under way as cancelled (and closes a system dialog); nothing when none.
    void Cancel();
    // Main thread. Ends the pick under way with this path (a dropped file, a script line). False when
    // no pick is waiting, and the path is then ignored.
    bool Answer(const std::string& path);
    bool Pending() const { return static_cast<bool>(waiting); }

    // Whether a system dialog opens for a pick; else the only ways to answer are a drop and a script.
    virtual bool ShowsDialog() const { return false; }

  protected:
    // Opens the system's dialog for pick number `serial`; it reports through Finish(serial, ...).
    virtual void Open(std::uint64_t serial, const Request& request);
    // Closes the dialog of a pick that ended some other way.
    virtual void Close(std::uint64_t serial);
    // Main thread. Ends pick `serial` when it is still the one under way; later reports of the same
    // pick are dropped.
    void Finish(std::uint64_t serial, PickResult result);

  private:
    Completion waiting;
    std::uint64_t current = 0;  // the serial of the pick under way, when `waiting`
    std::uint64_t serials = 0;
};

// Hands files dropped on the game's window to the process's picker. Windowed runs only; installs an
// SDL event filter (dropped files go nowhere else). A drop while no pick waits is logged and ignored.
class DropFiles {
  public:
    static void Install();
};

}  // namespace Platform
