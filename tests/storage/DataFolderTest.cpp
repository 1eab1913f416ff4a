// Tests of where the app data folder is and that it is made private on first use.
#include "platform/core/Settings.h"
#include "platform/storage/DataFolder.h"
#include "storage/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

// Sets the dataDir setting, XDG_DATA_HOME and HOME, then checks which of them decides the folder.
// The first test walks a table through Resolve, which is compared as text alone; the second calls
// File and inspects the folder that call made. Settings and environment are shared by the whole
// process, so a row sets or clears both of its inputs.
struct Resolution {
    const char* name;
    const char* dataDir;  // setting, null for none
    const char* xdg;      // $XDG_DATA_HOME, null for unset
    const char* expected;
};

TEST(DataFolder, SettingThenXdgThenHome) {
    const Resolution cases[] = {
        {"setting wins", "/srv/vorlo-data", "/xdg", "/srv/vorlo-data"},
        {"empty setting is ignored", "", "/xdg", "/xdg/vorlo"},
        {"xdg without setting", nullptr, "/xdg", "/xdg/vorlo"},
        {"relative xdg is ignored", nullptr, "relative/data", "/home/player/.local/share/vorlo"},
        {"empty xdg is ignored", nullptr, "", "/home/player/.local/share/vorlo"},
        {"neither", nullptr, nullptr, "/home/player/.local/share/vorlo"},
    };
    setenv("HOME", "/home/player", 1);
    for (const auto& c : cases) {
        auto& settings = Platform::Settings::Instance();
        // A null JSON value stands for no setting and overwrites the one left by the previous row.
        settings.Set("dataDir", c.dataDir ? nlohmann::json(c.dataDir) : nlohmann::json());
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(Platform::DataFolder::Resolve(), c.expected) << c.name;
    }
}

TEST(DataFolder, CreatedOwnerOnlyOnFirstUse) {
    Testing::TempFolder temp;
    const std::string folder = temp.File("nested/data");
    Platform::Settings::Instance().Set("dataDir", folder);

    // Asking for a file path is what creates the folder, including its missing parent "nested".
    EXPECT_EQ(Platform::DataFolder::File("savedata.qvd"), folder + "/savedata.qvd");
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
