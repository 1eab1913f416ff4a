// ChatRoutes: creates the chat manager and gives it the screens of other folders that list a
// channel's lines (the match's waiting screen lists the game's). Safe to call more than once.
#pragma once

void StartChat();
