// AccountComponents: registers the account screens with the layout loader. Call
// once, before any layout is loaded.
#pragma once

void RegisterAccountComponents();
