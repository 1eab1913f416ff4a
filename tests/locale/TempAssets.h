// TempAssets: a throw-away asset folder for one test process. Files written into it are what the
// managers load on first use (VORLO_ASSETS points at it until the object goes).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Testing {

class TempAssets {
  public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlo-assets-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) root = buffer.data();
        setenv("VORLO_ASSETS", root.c_str(), 1);
    }
    ~TempAssets() {
        unsetenv("VORLO_ASSETS");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes relative (e.g. "data/SoundDatabase.json") and returns its full path.
    std::string Write(const std::string& relative, const std::string& content) const {
        const auto path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    std::string Path(const std::string& relative) const {
        return (std::filesystem::path(root) / relative).string();
    }
    const std::string& Root() const { return root; }

  private:
    std::string root;
};

}  // namespace Testing
