// MenuComponents: registers the main menu and the options screen with the layout loader. Call once,
// before any layout is loaded.
#pragma once

void RegisterMenuComponents();
