// VersionText: putting the version line on the label.
#include "locale/ui/VersionText.h"

#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"

namespace Quarvel::Language {

std::string VersionText::AppVersion() {
    return Platform::Settings::Instance().GetString("appVersion", VORLO_APP_VERSION);
}

std::string VersionText::BuildId() {
    return Platform::Settings::Instance().GetString("buildId", VORLO_BUILD_ID);
}

// Looks up the Label on its own node and hands it the line that Localization builds from the
// version and build strings. On a node without a Label it logs the node's path and leaves, so
// nothing is written.
void VersionText::Start() {
    auto* label = GetNode().GetComponent<Platform::Label>();
    if (!label) {
        Platform::Log::Warning("VersionText on {} has no Label", GetNode().Path());
        return;
    }
    label->SetText(Localization::Instance().VersionLine(AppVersion(), BuildId()));
}

}  // namespace Quarvel::Language
