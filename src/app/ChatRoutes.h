// ChatRoutes: creates the chat and team managers (their push handlers with them) and gives the chat,
// team and lobby screens what lives in other folders: the match's waiting screen for the game's chat
// lines, the player's team for the game invitation, and the online-friend picker for invitations.
// Safe to call more than once.
#pragma once

void StartChat();
