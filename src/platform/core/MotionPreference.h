// MotionPreference: whether UI animations are cut short, from the command line, the player's own
// switch and the desktop's preference.
//
// Precedence, the first that speaks wins:
//   1. --reduce-motion: on for this run (it is not saved);
//   2. the player's switch on the options screen, once touched (the save file keeps that it was);
//   3. the desktop: its settings portal on the session bus, else GTK's settings.ini;
//   4. full motion.
// The desktop is asked on a worker, so start-up never waits for a bus or a slow portal: its answer
// applies when it arrives, unless the flag or the player's switch has spoken by then.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::MotionPreference {

bool Decide(bool flag, std::optional<bool> playerChoice, std::optional<bool> desktopReduces);

// Whether a GTK settings.ini asks for reduced motion: gtk-enable-animations in its [Settings] group,
// true/false/1/0 in any case. None when the key is not there or its value cannot be read (logged with
// `source`); other lines, malformed or not, are passed over as GTK's own reader leaves them.
std::optional<bool> ReduceFromGtkSettings(std::string_view text, std::string_view source);

// The settings.ini files a GTK desktop keeps, the user's before the system's:
// $XDG_CONFIG_HOME (else ~/.config)/gtk-3.0 and gtk-4.0, then each of $XDG_CONFIG_DIRS (else /etc/xdg)
// and /etc for gtk-3.0. `getenv` gives the environment (std::getenv in the client).
std::vector<std::filesystem::path> GtkSettingsFiles(const std::function<const char*(const char*)>& getenv);

// The first of those files that answers; a missing or unreadable file is passed over.
std::optional<bool> ReduceFromGtkFiles(const std::vector<std::filesystem::path>& files);

// The desktop settings portal on the session bus: org.freedesktop.appearance reduced-motion, else
// org.gnome.desktop.interface enable-animations. None without a session bus (none is started for
// this), without a portal or without an answer within `timeout`. Blocks: call it off the main thread.
std::optional<bool> ReduceFromPortal(std::chrono::milliseconds timeout);

// The portal, else the GTK files, else none.
std::optional<bool> ReadDesktop();

}  // namespace Platform::MotionPreference
