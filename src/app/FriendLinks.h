// FriendLinks: joins the friend screens to the team screen built beside them: the team screen invites
// through the online-friend picker, and a friend row's invitation uses and keeps the current team.
#pragma once

void InstallFriendLinks();
