// Tests of whole-file reads and of writes that never leave a half-written file behind.
#include "platform/storage/AtomicFile.h"
#include "storage/TempFolder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

namespace {

using Platform::AtomicFile;
using Testing::TempFolder;

// Runs AtomicFile against real files in a fresh TempFolder per case and judges it by what is left
// on disk, not just by what it returns. The write tests count or scan directory entries, because a
// stray temporary file would not show in the target's content. The failure test breaks the write
// at different steps through the file system or a process limit. The last test plants files by
// name and holds one under a lock, so that cleanup must tell a dead write from a live one.
std::size_t EntriesIn(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(AtomicFile, WriteReplacesTheWholeContentWithTheGivenMode) {
    TempFolder temp;
    const std::string file = temp.File("data.json");
    // The first write is far longer than the second: writing the two bytes over it without
    // truncating would leave 3998 x's behind. The modes differ too, so keeping the old file's 0600
    // would show.
    ASSERT_TRUE(AtomicFile::Write(file, std::string(4000, 'x'), 0600));
    ASSERT_TRUE(AtomicFile::Write(file, "{}", 0640));

    auto read = AtomicFile::Read(file);
    EXPECT_EQ(read.status, AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(read.bytes, "{}");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(temp.Path()), 1u) << "no temporary file stays behind";
}

// A caller may start afresh on Missing but must not on Failed, where data may exist. A folder
// stands in for the unreadable file, since reading a directory's bytes fails even for root, and an
// empty file still counts as a good read.
TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
    TempFolder temp;
    std::filesystem::create_directory(temp.File("folder"));
    TempFolder::WriteText(temp.File("empty"), "");

    EXPECT_EQ(AtomicFile::Read(temp.File("none")).status, AtomicFile::ReadStatus::Missing);
    auto folder = AtomicFile::Read(temp.File("folder"));
    EXPECT_EQ(folder.status, AtomicFile::ReadStatus::Failed);
    EXPECT_FALSE(folder.error.empty());
    auto empty = AtomicFile::Read(temp.File("empty"));
    EXPECT_EQ(empty.status, AtomicFile::ReadStatus::Ok);
    EXPECT_EQ(empty.bytes, "");
}

// Each failure strikes at a different step; the old file must come through whole every time.
TEST(AtomicFile, FailedWriteLeavesTheOldFileWhole) {
    struct Failure {
        const char* name;
        std::function<std::string(const TempFolder&)> prepare;  // returns the path to write
        std::function<void()> undo;
    };
    const Failure failures[] = {
        {"temporary file cannot be made", [](const TempFolder& t) { return t.File("missing/data.json"); },
         [] {}},
        {"a folder stands in the way of the rename",
         [](const TempFolder& t) {
             // A plain file cannot be renamed over a directory, so the failure comes once the new
             // content has already been written beside the target.
             std::filesystem::create_directories(t.File("blocked/inner"));
             return t.File("blocked");
         },
         [] {}},
        {"the write runs out of room",
         [](const TempFolder& t) {
             // Going over RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default. With
             // the signal ignored, write fails with EFBIG instead and the code under test gets to
             // handle it.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             // The 10000 bytes stop at 64, a partial write. Only the soft limit is lowered,
             // because an unprivileged process could not raise the hard one again in undo.
             limit.rlim_cur = 64;
             setrlimit(RLIMIT_FSIZE, &limit);
             return t.File("old.json");
         },
         [] {
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = limit.rlim_max;
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
    };
    for (const auto& failure : failures) {
        TempFolder temp;
        TempFolder::WriteText(temp.File("old.json"), "{\"old\":true}");
        Testing::LogCapture log;
        const std::string target = failure.prepare(temp);
        const bool written = AtomicFile::Write(target, std::string(10000, 'n'));
        // The limit covers the whole process, so it is lifted before the checks, whose own output
        // may go to a file.
        failure.undo();

        EXPECT_FALSE(written) << failure.name;
        EXPECT_TRUE(log.Has(Platform::LogLevel::Error, target)) << failure.name;
        EXPECT_EQ(TempFolder::ReadText(temp.File("old.json")), "{\"old\":true}") << failure.name;
        // The scan goes into subfolders because a temporary file could sit beside a target at any
        // depth.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << failure.name << ": left " << entry.path();
        }
    }
}

}  // namespace

namespace {

TEST(AtomicFile, LeftoversOfUnfinishedWritesGoAndNothingElseDoes) {
    TempFolder temp;
    struct Entry {
        const char* name;
        bool leftover;
    };
    const Entry entries[] = {
        {"savedata.qvd.tmp-a1B2c3", true},
        {"savedata.qvd.tmp-ZZZZZZ", true},
        {"savedata.qvd", false},
        {"savedata.qvd.tmp-abc", false},      // not mkostemp's six characters
        {"savedata.qvd.tmp-abc.de", false},   // nor these
        {"savedata.qvd.tmp-abcdefg", false},  // one too many
        {"savedata.qvd.corrupt-20260101T000000Z", false},
        {"other.qvd.tmp-abcdef", false},
        {"xsavedata.qvd.tmp-abcdef", false},
    };
    for (const auto& entry : entries) TempFolder::WriteText(temp.File(entry.name), "{}");

    EXPECT_EQ(AtomicFile::RemoveLeftovers(temp.File("savedata.qvd")), 2);
    for (const auto& entry : entries)
        EXPECT_EQ(std::filesystem::exists(temp.File(entry.name)), !entry.leftover) << entry.name;
    EXPECT_EQ(AtomicFile::RemoveLeftovers(temp.File("missing-folder/savedata.qvd")), 0);

    // Another client on the same folder writing its save right now: its file is held, not a leftover.
    const std::string busy = temp.File("savedata.qvd.tmp-Busy01");
    TempFolder::WriteText(busy, "{}");
    // An flock belongs to the open file description, so this lock also conflicts with one taken
    // through another open in the same process. That lets one test play both clients. The name has
    // a valid six-character ending, so nothing but the lock protects the file.
    const int writer = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(AtomicFile::RemoveLeftovers(temp.File("savedata.qvd")), 0);
    EXPECT_TRUE(std::filesystem::exists(busy));
    ::close(writer);
    // Closing the only descriptor released the lock, so the same file now counts as a leftover.
    EXPECT_EQ(AtomicFile::RemoveLeftovers(temp.File("savedata.qvd")), 1);
    EXPECT_FALSE(std::filesystem::exists(busy));
}

}  // namespace
