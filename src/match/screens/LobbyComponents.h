// LobbyComponents: registers the custom game's lobby, its entries and the game invitation with the
// layout loader. Call once, before any layout is loaded.
#pragma once

void RegisterLobbyComponents();
