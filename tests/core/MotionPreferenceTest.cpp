// The reduced-motion precedence and the reading of GTK's settings files.
#include "platform/core/MotionPreference.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace Platform::MotionPreference;

// The flag can only turn reduction on: it wins over a player's explicit false, but without it the
// player's choice stands over the desktop's in both directions. With nothing known the answer is
// false, so motion stays.
TEST(MotionPreference, TheFlagThenThePlayersSwitchThenTheDesktopDecide) {
    const std::optional<bool> none;
    const struct {
        bool flag;
        std::optional<bool> player, desktop;
        bool reduce;
    } cases[] = {
        {false, none, none, false},  {false, none, true, true},  {false, none, false, false},
        {false, false, true, false}, {false, true, false, true}, {false, true, none, true},
        {true, false, false, true},  {true, none, none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " player " << c.player.value_or(-1)
                                        << " desktop " << c.desktop.value_or(-1));
        EXPECT_EQ(Decide(c.flag, c.player, c.desktop), c.reduce);
    }
}

// The key says whether animations are on, so the answer is its opposite: false or 0 gives true. No
// key in [Settings] gives no answer rather than false, which lets ReduceFromGtkFiles go on to its
// next file.
TEST(MotionPreference, GtkSettingsTextGivesItsAnimationKeyAndPassesOverTheRest) {
    const std::optional<bool> none;
    // An unclosed "[broken" still ends the [Settings] group, so the key after it does not count,
    // while a line without an equals sign leaves the group open. A value that can't be read is
    // logged but does not undo an earlier good one: false followed by "yes please" still gives
    // true.
    const struct {
        const char* text;
        std::optional<bool> reduce;
        bool warns = false;
    } cases[] = {
        {"", none},
        {"[Settings]\ngtk-theme-name=Adwaita\n", none},
        {"[Settings]\ngtk-enable-animations=false\n", true},
        {"[Settings]\ngtk-enable-animations=0\n", true},
        {"[Settings]\ngtk-enable-animations=true\n", false},
        {"[Settings]\ngtk-enable-animations=1\n", false},
        {"[Settings]\r\n  gtk-enable-animations = FALSE \r\n", true},
        {"# gtk-enable-animations=false\n[Settings]\n", none},
        {"gtk-enable-animations=false\n", none},  // outside any group
        {"[Other]\ngtk-enable-animations=false\n[Settings]\ngtk-font-name=Sans 10\n", none},
        {"[Settings]\nthis line has no equals sign\n=\n[broken\ngtk-enable-animations=false\n", none},
        {"[Settings]\ngarbage\ngtk-enable-animations=false\nmore garbage\n", true},
        {"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=true\n", false},  // the last stands
        {"[Settings]\ngtk-enable-animations=maybe\n", none, true},
        {"[Settings]\ngtk-enable-animations=\n", none, true},
        {"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=yes please\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Testing::LogCapture log;
        EXPECT_EQ(ReduceFromGtkSettings(c.text, "settings.ini"), c.reduce);
        EXPECT_EQ(log.Mentions("settings.ini: gtk-enable-animations"), c.warns);
    }
}

// The order is the precedence, since ReduceFromGtkFiles takes the first answer. The user's folder
// gives gtk-3.0 and then gtk-4.0, the system's folders gtk-3.0 alone, and /etc/gtk-3.0 comes last.
// From "/a:relative::/b" only /a and /b remain, as relative and empty parts are dropped; without
// HOME or XDG_CONFIG_HOME there are no user files.
TEST(MotionPreference, GtkFilesAreTheUsersBeforeTheSystemsFromTheEnvironment) {
    const struct {
        std::map<std::string, std::string> env;
        std::vector<fs::path> files;
    } cases[] = {
        {{{"HOME", "/home/ann"}},
         {"/home/ann/.config/gtk-3.0/settings.ini", "/home/ann/.config/gtk-4.0/settings.ini",
          "/etc/xdg/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"}},
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CONFIG_DIRS", "/a:relative::/b"}},
         {"/cfg/gtk-3.0/settings.ini", "/cfg/gtk-4.0/settings.ini", "/a/gtk-3.0/settings.ini",
          "/b/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"}},
        // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
        {{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}},
         {"/home/ann/.config/gtk-3.0/settings.ini", "/home/ann/.config/gtk-4.0/settings.ini",
          "/etc/xdg/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"}},
        {{}, {"/etc/xdg/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"}},
    };
    for (const auto& c : cases) {
        // Takes the place of getenv, with null for an unset name, so the case alone sets what is
        // looked up. The pointer lasts as long as the case's map.
        const auto files = GtkSettingsFiles([&](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(files, c.files);
    }
}

TEST(MotionPreference, TheFirstGtkFileThatAnswersWins) {
    const fs::path dir = fs::path(testing::TempDir()) / "motion-gtk";
    fs::remove_all(dir);
    // One call makes both the test's folder and a folder with a settings file's name, which must
    // be passed over like a missing file.
    fs::create_directories(dir / "folder.ini");
    const auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    const fs::path missing = dir / "missing.ini";
    const fs::path silent = write("silent.ini", "[Settings]\ngtk-theme-name=Adwaita\n");
    const fs::path bad = write("bad.ini", "[Settings]\ngtk-enable-animations=perhaps\n");
    const fs::path off = write("off.ini", "[Settings]\ngtk-enable-animations=false\n");
    const fs::path on = write("on.ini", "[Settings]\ngtk-enable-animations=true\n");
    const std::optional<bool> none;
    // A false is an answer too: on before off gives false. A value that can't be read counts as
    // none, so bad lets off decide.
    const struct {
        std::vector<fs::path> files;
        std::optional<bool> reduce;
    } cases[] = {
        {{}, none},
        {{missing, dir / "folder.ini", silent, bad}, none},
        {{missing, silent, bad, off, on}, true},
        {{on, off}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReduceFromGtkFiles(c.files), c.reduce);
}
