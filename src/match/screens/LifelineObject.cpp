// LifelineObject: stock, price and use of one lifeline.
#include "match/screens/LifelineObject.h"

void LifelineObject::OnEnable() {}
void LifelineObject::Render() {}
void LifelineObject::OnUse() {}
std::int32_t LifelineObject::Amount() const {
    return 0;
}
bool LifelineObject::CanAfford() const {
    return false;
}
const char* LifelineObject::StockField(LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return "reduces";
        case LifelineType::Survey:
            return "surveys";
        case LifelineType::Answer:
            return "skips";
        case LifelineType::Refresh:
            return "retries";
    }
    return "";
}
const char* LifelineObject::SoundName(LifelineType type) {
    switch (type) {
        case LifelineType::Reduce:
            return "lifeline_reduce";
        case LifelineType::Survey:
            return "lifeline_survey";
        case LifelineType::Answer:
            return "lifeline_skip";
        case LifelineType::Refresh:
            return "lifeline_refresh";
    }
    return "";
}
void LifelineObject::Bind() {}
