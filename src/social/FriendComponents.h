// FriendComponents: registers the friend, profile, leaderboard, report and code screens with the layout
// loader, and links them to the main menu. Call once, before any layout is loaded.
#pragma once

void RegisterFriendComponents();
