// ChatComponents: registers the chat screens and their line row with the layout loader. Call once,
// before any layout is loaded.
#pragma once

void RegisterChatComponents();
