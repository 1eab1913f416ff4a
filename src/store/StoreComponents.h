// StoreComponents: the binding tables of the store's windows, shelves, buttons and badges.
#pragma once

// Registers them with the component registry; call once before layouts load.
void RegisterStoreComponents();
