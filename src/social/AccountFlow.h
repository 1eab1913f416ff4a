// AccountFlow: the steps the account screens share: storing the signed-in account, filling the main
// menu from the player's profile, and the switch from the start group of windows to the main one.
#pragma once

#include "persist/OnlineAccount.h"
#include "shell/DisableMode.h"
#include "social/Profile.h"

#include <memory>

namespace AccountFlow {

inline constexpr float fadeTime = 0.5f;

// Opens an account screen: every other window closes, 0.5 s fade.
void Open(const char* windowId);
// Replaces the stored account and saves at once. False when the save failed (logged); the account
// is still the one signed in for this run.
bool StoreAccount(const OnlineAccount& account);
// The main menu's name, avatar (once it arrives), friends-online badge and register button.
void FillMainMenu(const std::shared_ptr<Profile>& profile, bool showRegister);
// Covers the screen with "Loading"; then hides "StartGroup", opens "MainSafeArea" with `mode` and the
// main menu in it, and uncovers, all without fading.
void EnterMainMenu(Quarvel::UI::DisableMode mode);

}  // namespace AccountFlow
