// AccountComponents: registers the account screens and the main menu with the layout loader. Call
// once, before any layout is loaded.
#pragma once

void RegisterAccountComponents();
