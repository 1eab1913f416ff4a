// LocaleFinder: the localised labels of one screen tree. The newest finder is the one Instance()
// gives; main thread only.
#pragma once

#include "locale/ui/LocalizeText.h"
#include "platform/ui/Behaviour.h"

#include <vector>

namespace Quarvel::Language {

class LocaleFinder : public Platform::Component<LocaleFinder> {
  public:
    // The newest finder, or none.
    static LocaleFinder* Instance();

    // Every LocalizeText on this node and below it, inactive ones included, each configured.
    std::vector<LocalizeText*> GetLabels() const;

    // Takes over from the previous finder, which is switched off.
    void Awake() override;
};

}  // namespace Quarvel::Language
