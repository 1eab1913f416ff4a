// TempFolder: a fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Testing {

// Makes its folder in the constructor and deletes the tree in the destructor, so a test needs no
// cleanup even when an assertion ends it early. Copying is barred because two owners would delete
// the same folder.
class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/vorlo-test-XXXXXX";
        // mkdtemp fills in the X's in place, which needs a writable array.
        if (mkdtemp(pattern)) path = pattern;
        EXPECT_FALSE(path.empty()) << "mkdtemp failed";
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing from a destructor.
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

    static std::string ReadText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteText(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

  private:
    std::string path;
};

}  // namespace Testing
