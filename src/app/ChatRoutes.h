// ChatRoutes: creates the chat and team managers (their push handlers with them) and gives the chat
// manager the screens of other folders that list a channel's lines (the match's waiting screen lists
// the game's). Safe to call more than once.
#pragma once

void StartChat();
