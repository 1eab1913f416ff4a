// FriendViews: small helpers the friend and profile screens share for filling their layouts, each a
// no-op on a reference the layout left out.
#pragma once

#include "social/Profile.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Node.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace FriendViews {

// A layout colour's default, 0xRRGGBB.
constexpr Platform::Color Rgb(unsigned value) {
    return {static_cast<float>((value >> 16) & 0xFF) / 255.0f,
            static_cast<float>((value >> 8) & 0xFF) / 255.0f, static_cast<float>(value & 0xFF) / 255.0f,
            1.0f};
}

void Write(const Platform::WeakRef<Platform::Label>& label, const std::string& text);
void Show(const Platform::WeakRef<Platform::Node>& node, bool shown);
void ShowButton(const Platform::WeakRef<Platform::Button>& button, bool shown);
// The button's one action, replacing any before.
void Wire(const Platform::WeakRef<Platform::Button>& button, std::function<void()> action);
// Fetches the profile's avatar into the image once it arrives, if the image is still there.
void ShowAvatar(const Platform::WeakRef<Platform::Image>& image, const std::shared_ptr<Profile>& profile);
// Opens the window with a 0.5 s fade; logs and returns false when this build has none by that id.
bool Open(std::string_view windowId, bool disableOthers);
void Close(std::string_view windowId);

}  // namespace FriendViews
