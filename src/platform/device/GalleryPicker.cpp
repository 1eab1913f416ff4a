// GalleryPicker: the pick under way, the process's picker and dropped files.
#include "platform/device/GalleryPicker.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"

#include <SDL.h>

namespace Platform {
namespace {

std::shared_ptr<GalleryPicker>& Installed() {
    static std::shared_ptr<GalleryPicker> installed;
    return installed;
}

GalleryPicker& Default() {
    static GalleryPicker picker;
    return picker;
}

}  // namespace

GalleryPicker& GalleryPicker::Instance() {
    if (auto& installed = Installed()) return *installed;
    return Default();
}

void GalleryPicker::Set(std::shared_ptr<GalleryPicker> picker) {
    Instance().Cancel();
    Installed() = std::move(picker);
}

void GalleryPicker::Pick(const Request& request, Completion onDone) {
    Cancel();
    waiting = std::move(onDone);
    current = ++serials;
    Open(current, request);
}

void GalleryPicker::Cancel() {
    if (!waiting) return;
    const auto serial = current;
    Close(serial);
    Finish(serial, PickResult::Cancelled());
}

bool GalleryPicker::Answer(const std::string& path) {
    if (!waiting) return false;
    const auto serial = current;
    Close(serial);
    Finish(serial, PickResult::Chosen(path));
    return true;
}

void GalleryPicker::Open(std::uint64_t, const Request&) {}

void GalleryPicker::Close(std::uint64_t) {}

void GalleryPicker::Finish(std::uint64_t serial, PickResult result) {
    if (!waiting || serial != current) return;
    // Taken out first: the completion may start the next pick.
    auto done = std::move(waiting);
    waiting = nullptr;
    done(result);
}

namespace {

SDL_EventFilter chained = nullptr;
void* chainedData = nullptr;

// Runs on the thread that queues the event (for drops, the main thread pumping events). SDL leaves a
// dropped name to whoever takes the event, so one taken here is freed here.
int FilterDrops(void* data, SDL_Event* event) {
    if (event->type == SDL_DROPFILE || event->type == SDL_DROPTEXT) {
        if (char* dropped = event->drop.file) {
            std::string path = event->type == SDL_DROPFILE ? dropped : "";
            SDL_free(dropped);
            if (path.empty()) {
                Log::Info("Dropped text is ignored; drop a picture file");
                return 0;
            }
            MainThreadQueue::Instance().Post([path = std::move(path)] {
                if (!GalleryPicker::Instance().Answer(path))
                    Log::Info("Dropped file ignored, no picture was asked for: {}", path);
            });
        }
        return 0;
    }
    (void)data;
    return chained ? chained(chainedData, event) : 1;
}

}  // namespace

void DropFiles::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SDL_GetEventFilter(&chained, &chainedData);
    SDL_SetEventFilter(FilterDrops, nullptr);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
}

}  // namespace Platform
