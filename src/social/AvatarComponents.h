// AvatarComponents: registers the picture prompt of the avatar upload with the layout loader. Call
// once, before any layout is loaded.
#pragma once

void RegisterAvatarComponents();
