// SaveFile: parse, move-aside and atomic write of the save file.
#include "persist/SaveFile.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/storage/AtomicFile.h"

#include <date/date.h>

#include <filesystem>

namespace Quarvel::SaveData {

namespace {

// "<path>.corrupt-20260101T120000Z", with a counter when that name is taken.
std::string AsideName(const std::string& path) {
    // Cut to whole seconds because %S would otherwise print the fraction as well: 12:00:00.750
    // becomes "120000Z".
    std::chrono::sys_time<std::chrono::seconds> now{std::chrono::floor<std::chrono::seconds>(
        std::chrono::milliseconds(Platform::Time::Instance().UnixMillis()))};
    std::string base = path + ".corrupt-" + date::format("%Y%m%dT%H%M%SZ", now);
    std::string name = base;
    std::error_code error;
    // A second broken file within the same second gets "-2", the next "-3". The rename could
    // replace an existing file, so a taken name would cost an earlier copy. When the check itself
    // fails, exists returns false and the loop ends with the current name.
    for (int n = 2; std::filesystem::exists(name, error); ++n) name = base + "-" + std::to_string(n);
    return name;
}

void MoveAside(const std::string& path, const std::string& reason, SaveFile::Contents& contents) {
    std::string aside = AsideName(path);
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    // The file then stays at its path and movedAside stays false, while the caller's state is
    // Broken either way.
    if (error) {
        Platform::Log::Error("SaveData file {} is unusable ({}) and could not be moved aside: {}", path,
                             reason, error.message());
        return;
    }
    contents.movedAside = true;
    Platform::Log::Error("SaveData file {} is unusable ({}); moved it to {} and using new values", path,
                         reason, aside);
}

}  // namespace

SaveFile::Contents SaveFile::Read(const std::string& path) {
    Contents contents;
    auto file = Platform::AtomicFile::Read(path);
    if (file.status == Platform::AtomicFile::ReadStatus::Missing) return contents;
    // A file exists from here on, so the early returns below report Broken; only the last step
    // turns it into Read.
    contents.state = State::Broken;
    if (file.status == Platform::AtomicFile::ReadStatus::Failed) {
        MoveAside(path, file.error, contents);
        return contents;
    }
    try {
        // An empty file throws here too. The throw skips the assignment, so object is still null
        // when Broken is returned.
        contents.object = nlohmann::ordered_json::parse(file.bytes);
    } catch (const nlohmann::json::exception& error) {
        // Not only syntax: a number beyond a double's range is refused too (out_of_range).
        MoveAside(path, error.what(), contents);
        return contents;
    }
    // Valid JSON such as [1] or 42 parses but ends here. The message needs the value's type name,
    // so object is cleared only after the move.
    if (!contents.object.is_object()) {
        MoveAside(path, std::string("holds ") + contents.object.type_name() + " instead of an object",
                  contents);
        contents.object = nullptr;
        return contents;
    }
    contents.state = State::Read;
    return contents;
}

bool SaveFile::Write(const std::string& path, const nlohmann::ordered_json& object) {
    // Invalid UTF-8 in a text is replaced rather than failing the whole save.
    std::string text = object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return Platform::AtomicFile::Write(path, text);
}

}  // namespace Quarvel::SaveData
