// LoadingCover: the match's use of the loading screen ("Loading"), which covers every larger screen
// change. The screen's entry restarts on every opening and answers only the latest one, so two
// screen changes that meet (a question arriving while the player continues from a result) would leave
// the earlier caller waiting for ever. Cover answers every request made while an opening is under way
// once the screen covers; without a loading screen it answers at once. Main thread only.
#pragma once

#include <functional>

namespace LoadingCover {

// Opens "Loading" (no fade) and runs `covered` once it covers the screen.
void Cover(std::function<void()> covered);
// Closes "Loading" (no fade, or fading out over fadeSeconds) and runs `uncovered` once it has gone.
// A Cover before then drops it: the screen is covered again and what was to follow the closing no
// longer fits.
void Uncover(std::function<void()> uncovered = {}, float fadeSeconds = 0);

}  // namespace LoadingCover
