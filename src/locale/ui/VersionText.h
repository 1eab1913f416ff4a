// VersionText: the version line of the Label on its node: the locale's "version" word, the app
// version, the build and the server status in colour. Set once when it starts.
#pragma once

#include "platform/ui/Behaviour.h"

#include <string>

namespace Quarvel::Language {

class VersionText : public Platform::Component<VersionText> {
  public:
    // The "appVersion" and "buildId" settings, else what the build was made with.
    static std::string AppVersion();
    static std::string BuildId();

    void Start() override;
};

}  // namespace Quarvel::Language
