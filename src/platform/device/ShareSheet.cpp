// ShareSheet: the process's sheet, the logging one and the clipboard.
#include "platform/device/ShareSheet.h"

#include "platform/core/Log.h"

#include <SDL.h>

namespace Platform {
namespace {

// Keeps one replaceable sheet for the process: Instance gives the installed one or a logging
// fallback, and Share on it either logs the text or copies it.
std::shared_ptr<ShareSheet>& Installed() {
    static std::shared_ptr<ShareSheet> installed;
    return installed;
}

}  // namespace

ShareSheet& ShareSheet::Instance() {
    if (auto& installed = Installed()) return *installed;
    static LoggingShareSheet logging;
    return logging;
}

void ShareSheet::Set(std::shared_ptr<ShareSheet> sheet) {
    // The old sheet is destroyed here unless someone else owns it, so a reference from Instance
    // must not be kept across Set.
    Installed() = std::move(sheet);
}

bool LoggingShareSheet::Share(const std::string& title, const std::string& mimeType,
                              const std::string& text) {
    Log::Info("Share {} ({}): {}", title, mimeType, text);
    return true;
}

bool ClipboardShareSheet::Share(const std::string& title, const std::string& mimeType,
                                const std::string& text) {
    // Zero is success. SDL takes a C string, so text after an embedded null byte is not copied.
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning("Share {} ({}): the clipboard refused the text: {}", title, mimeType, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Platform
