// MatchScreenComponents: the binding tables of the question, post-game and level-up screens.
#include "match/screens/MatchScreenComponents.h"

void RegisterMatchScreenComponents() {}
