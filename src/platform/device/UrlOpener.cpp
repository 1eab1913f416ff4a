// UrlOpener: the process's opener, the link check, logging and SDL.
#include "platform/device/UrlOpener.h"

#include "platform/core/Log.h"

#include <SDL.h>

namespace Platform {
namespace {

// Keeps one replaceable opener for the process and puts each link given to Open through the same
// check before the opener's own Launch sees it.
std::shared_ptr<UrlOpener>& Installed() {
    static std::shared_ptr<UrlOpener> installed;
    return installed;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

UrlOpener& UrlOpener::Instance() {
    if (auto& installed = Installed()) return *installed;
    static LoggingUrlOpener logging;
    return logging;
}

void UrlOpener::Set(std::shared_ptr<UrlOpener> opener) {
    Installed() = std::move(opener);
}

bool UrlOpener::Acceptable(const std::string& url) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://") && !StartsWith(url, "mailto:"))
        return false;
    // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative chars they would fall under the
    // 0x20 limit.
    for (const unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool UrlOpener::Open(const std::string& url) {
    if (!Acceptable(url)) {
        Log::Error("Refused to open a link that is no web page or mail address: {}", url);
        return false;
    }
    // Open is not virtual, so an opener that overrides Launch cannot skip the check.
    return Launch(url);
}

bool LoggingUrlOpener::Launch(const std::string& url) {
    Log::Info("Opening URL: {}", url);
    return true;
}

bool SdlUrlOpener::Launch(const std::string& url) {
    Log::Info("Opening URL: {}", url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("The link could not be opened: {}", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Platform
