// ShareSheet: hands a plain text to the system to share outside the game. The desktop build has no
// share dialog, so the text goes to the clipboard and the caller shows that it did; headless runs and
// tests keep the logging sheet, which writes the text to the log. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace Platform {

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;

    static ShareSheet& Instance();
    // Replaces the process's sheet; null goes back to the logging one.
    static void Set(std::shared_ptr<ShareSheet> sheet);

    // True when the text was handed on (copied, or logged by the logging sheet).
    virtual bool Share(const std::string& title, const std::string& mimeType, const std::string& text) = 0;
};

// Logs "Share <title> (<type>): <text>".
class LoggingShareSheet : public ShareSheet {
  public:
    bool Share(const std::string& title, const std::string& mimeType, const std::string& text) override;
};

// SDL_SetClipboardText.
class ClipboardShareSheet : public ShareSheet {
  public:
    bool Share(const std::string& title, const std::string& mimeType, const std::string& text) override;
};

}  // namespace Platform
