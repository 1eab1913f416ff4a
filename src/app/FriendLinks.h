// FriendLinks: a friend row's invitation uses and keeps the current team of the team screens built
// beside the friend screens. (The team screen's own invite button reaches the picker in ChatRoutes.)
#pragma once

void InstallFriendLinks();
