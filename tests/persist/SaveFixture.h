// SaveFixture: each test gets its own data folder, an in-memory secret store and the fake clock.
#pragma once

#include "platform/core/Settings.h"
#include "platform/storage/MemorySecretStore.h"
#include "storage/TempFolder.h"
#include "support/FakeTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace Testing {

// Points "dataDir" at the test's temporary folder and installs the in-memory store, so a holder
// built after SetUp works there. The file helpers reach savedata.qvd without going through a
// holder.
class SaveFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        time = FakeTime::Install();
        Platform::Settings::Instance().Set("dataDir", folder.Path());
        Platform::SecretStore::SetInstance(secrets);
    }
    // The store is shared by the whole process, so this test's store must not stay installed.
    void TearDown() override { Platform::SecretStore::SetInstance(nullptr); }

    std::string SavePath() const { return folder.File("savedata.qvd"); }
    std::string FileText() const { return TempFolder::ReadText(SavePath()); }
    // Keeps the members in file order, and throws when the text is not valid JSON.
    nlohmann::ordered_json FileJson() const { return nlohmann::ordered_json::parse(FileText()); }
    void WriteFile(const std::string& text) const { TempFolder::WriteText(SavePath(), text); }

    TempFolder folder;
    std::shared_ptr<FakeTime> time;
    std::shared_ptr<Platform::MemorySecretStore> secrets = std::make_shared<Platform::MemorySecretStore>();
};

}  // namespace Testing
