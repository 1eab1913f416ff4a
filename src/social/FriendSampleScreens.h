// FriendSampleScreens: made-up friends and records shown in the friend and profile screens, for
// pictures of them; nothing is sent to the server.
#pragma once

#include "platform/ui/Picture.h"

#include <memory>
#include <string>

// Fills the window if it is one of the friend or profile screens; others are left alone.
void ShowFriendScreenSample(const std::string& windowId, std::shared_ptr<const Platform::Picture> avatar);
