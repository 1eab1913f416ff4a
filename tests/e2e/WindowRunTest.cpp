// The real client in a window (SDL's off-screen video driver, so no display is needed) against a real
// vorlo-server: drawn as --renderer asks, it reaches the start screen and its picture shows it; a
// value the flag does not know is refused before anything opens.
#include "e2e/ClientRun.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class WindowRun : public Testing::ClientRun {
  protected:
    Outcome RunWindow(const std::string& renderer, const std::string& name) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string home = server.DataDir() + "/" + name;
        std::filesystem::create_directories(home);
        const std::string script = home + "/start.script";
        std::ofstream(script) << "timeout 30\nwait-window Start\nwait-text Welcome!\nscreenshot start\n";
        std::vector<std::string> args{VORLO_CLIENT_BINARY,
                                      "--renderer",
                                      renderer,
                                      "--script",
                                      script,
                                      "--screenshot",
                                      home,
                                      "--server",
                                      server.Uri(),
                                      "--ca-file",
                                      server.CaFile(),
                                      "--data-dir",
                                      home + "/data",
                                      "--image-port",
                                      std::to_string(server.ImagePort()),
                                      "--splash-wait",
                                      "0",
                                      "--log-file",
                                      home + "/client.log"};
        const int code = Testing::RunToExit(std::move(args), home + "/out.txt", std::chrono::seconds(60));
        unsetenv("SDL_VIDEODRIVER");
        return {code, Testing::ReadWholeFile(home + "/out.txt"),
                Testing::ReadWholeFile(home + "/client.log")};
    }
};

TEST_F(WindowRun, TheStartScreenIsDrawnInTheWindowAsAsked) {
    struct Case {
        const char* renderer;
        const char* logged;  // how the window said it is drawn
    };
    // The off-screen driver has no GPU: auto draws in memory as well.
    const Case cases[] = {{"software", "Window drawn in memory (asked for)"},
                          {"auto", "Window drawn in memory (the offscreen video driver has no GPU)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        const std::string name = std::string("window-") + c.renderer;
        const Outcome run = RunWindow(c.renderer, name);
        ASSERT_EQ(run.code, 0) << run.output << "\n" << run.log;
        EXPECT_NE(run.log.find("Script passed"), std::string::npos);
        EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
        // The picture is the start screen's: its primary button's colour is on it.
        SDL_Surface* loaded = IMG_Load((server.DataDir() + "/" + name + "/start.png").c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(shot, nullptr);
        bool primary = false;
        for (int y = 0; y < shot->h && !primary; ++y) {
            const auto* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
            for (int x = 0; x < shot->w && !primary; ++x)
                primary = row[4 * x] == 0xFF && row[4 * x + 1] == 0xB2 && row[4 * x + 2] == 0x3F;
        }
        EXPECT_TRUE(primary);
        SDL_FreeSurface(shot);
    }
}

TEST_F(WindowRun, AnUnknownRendererIsRefusedWithTheChoices) {
    const Outcome run = RunWindow("vulkan", "window-unknown");
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.output.find("--renderer takes auto, gpu or software"), std::string::npos) << run.output;
}

}  // namespace
