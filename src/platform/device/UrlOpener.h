// UrlOpener: hands a web page or a "mailto:" link to the system (its browser or mail program). The
// process's opener comes from Instance(): it logs the link and opens nothing until start-up installs
// the system's one (a windowed run); headless runs and tests keep logging. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace Platform {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;

    static UrlOpener& Instance();
    // Replaces the process's opener; null goes back to the logging one.
    static void Set(std::shared_ptr<UrlOpener> opener);

    // Only "https:", "http:" and "mailto:" links without white space or control characters are
    // handed on; anything else is logged and refused. True when the link was handed on.
    bool Open(const std::string& url);

    // Whether Open would hand the link on.
    static bool Acceptable(const std::string& url);

  protected:
    virtual bool Launch(const std::string& url) = 0;
};

// Logs "Opening URL: <url>" instead of opening it.
class LoggingUrlOpener : public UrlOpener {
  protected:
    bool Launch(const std::string& url) override;
};

// SDL_OpenURL: the desktop's browser and mail program, or the phone's.
class SdlUrlOpener : public UrlOpener {
  protected:
    bool Launch(const std::string& url) override;
};

}  // namespace Platform
