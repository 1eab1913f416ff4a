// ScoreEffect: the flying points text.
#include "match/screens/ScoreEffect.h"

void ScoreEffect::Play(Platform::Label&, std::int32_t) const {}
