/*
 * Exercises file replacement through a temporary that is written beside the final file and then
 * moved onto its name, together with the no-replace rename. Most tests set up a fresh folder, run
 * one write and then compare both the final file's content and the folder's full listing, so a
 * forgotten temporary fails them as surely as wrong bytes. Failures are compared by I/O kind.
 * Staged files split the work into stage and commit, with nothing visible under the final name
 * until the commit. The leftover tests pass a manual clock, because whether an old temporary is
 * removed depends on its age.
 */
#include "infra/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "infra/utf8.hpp"
#include "support/file_name_lengths.hpp"
#include "support/file_times.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Hidden names are listed too, since the iterator skips only "." and "..", so a dot-named
// temporary shows up. The set makes the comparison independent of the order in which the folder is
// read.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Gives nullopt both for success and for an error that is no I/O error, so a test that expects
// nullopt has to check for success separately.
std::optional<IoErrorKind> io_kind(const Result<void>& result) {
    if (result) return std::nullopt;
    const IoError* io = result.error().io_error();
    return io ? std::optional(io->kind()) : std::nullopt;
}

struct WriteCase {
    const char* name;
    // Without a value no file is made beforehand; an empty string would make an empty file.
    std::optional<std::string> existing;
    IfExists if_exists;
    // Without a value the write must succeed.
    std::optional<IoErrorKind> error;
    std::string final_content;
};

class AtomicWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AtomicWrite, LeavesExactlyTheExpectedFile) {
    const WriteCase& c = GetParam();
    TempDir dir;
    const fs::path target = dir / "doc.json";
    if (c.existing) write_file(target, *c.existing);

    Result<void> result = write_file_atomically(target, "new bytes", c.if_exists);

    EXPECT_EQ(io_kind(result), c.error);
    // Needed beside the kind check, which would also accept a failure that carries no I/O error.
    EXPECT_EQ(result.has_value(), !c.error);
    EXPECT_EQ(read_file(target), c.final_content);
    // Holds after a refusal as well: the temporary must be gone whether or not it reached the
    // final name.
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"doc.json"});
}

// The replaced content is longer than the new bytes, so overwriting in place without truncating
// would leave a visible tail.
INSTANTIATE_TEST_SUITE_P(Cases, AtomicWrite,
                         ::testing::Values(WriteCase{"create", std::nullopt, IfExists::Replace,
                                                     std::nullopt, "new bytes"},
                                           WriteCase{"replace", "old content that is longer",
                                                     IfExists::Replace, std::nullopt, "new bytes"},
                                           WriteCase{"create_only", std::nullopt, IfExists::Refuse,
                                                     std::nullopt, "new bytes"},
                                           WriteCase{"refuse_existing", "old", IfExists::Refuse,
                                                     IoErrorKind::AlreadyExists, "old"}),
                         [](const auto& p) { return p.param.name; });

// Every name the file system takes can be written, created and replaced alike,
// however close to the 255-byte limit and whatever characters fill it.
class AtomicWriteNameLength : public ::testing::TestWithParam<testing::NamedLength> {};

TEST_P(AtomicWriteNameLength, WritesEveryNameTheFileSystemTakes) {
    TempDir dir;
    const fs::path target = dir / GetParam().name;
    // Refuse takes the path for a free name and the default below takes the one for an existing
    // file, so both have to cope with the long name.
    ASSERT_TRUE(write_file_atomically(target, "first", IfExists::Refuse));
    ASSERT_TRUE(write_file_atomically(target, "second"));
    EXPECT_EQ(read_file(target), "second");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{GetParam().name});
}

// A staged file's temporary fits the limit, still lists as UTF-8 text, and is
// what the leftover test takes for a temporary of its final name once old.
TEST_P(AtomicWriteNameLength, TheTemporaryIsRecognisedAsTheNamesLeftover) {
    TempDir dir;
    const std::string& name = GetParam().name;
    auto staged = StagedFile::stage(dir / name, "bytes");
    ASSERT_TRUE(staged) << staged.error().display();
    std::set<std::string> names = entries(dir.path());
    // Nothing has been committed, so the single entry must be the temporary; its name is read from
    // the folder because part of it is not known beforehand.
    ASSERT_EQ(names.size(), 1u);
    const std::string temporary = *names.begin();
    // The usual form adds 18 bytes to the name: a leading dot, ".tmp-" and twelve digits. A
    // 255-byte name would grow to 273, so a long name has to be shortened inside its temporary.
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_TRUE(utf8::is_valid(temporary)) << temporary;

    struct stat info {};
    ASSERT_EQ(::stat((dir / temporary).c_str(), &info), 0);
    // Only whole seconds of the modification time are used, which can set the base almost a second
    // too early. The extra second makes up for it: a file modified at 100.9 counts from 100, and
    // its age at this moment is still 0.1 s over the limit.
    const auto later =
        Clock::WallTime(std::chrono::seconds(info.st_mtim.tv_sec)) + STALE_TEMPORARY_AGE + 1s;
    EXPECT_TRUE(is_stale_temporary(temporary, info, later));
    EXPECT_TRUE(is_stale_temporary(temporary, info, later, name));
    // The other name has the same length and differs in its first byte alone, so a temporary must
    // not be claimed for a name that is merely similar.
    EXPECT_FALSE(is_stale_temporary(temporary, info, later, "z" + name.substr(1)));

    // The commit moves the temporary to the final name, so the listing afterwards holds that name
    // and nothing else.
    ASSERT_TRUE(staged->commit());
    EXPECT_EQ(read_file(dir / name), "bytes");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Names, AtomicWriteNameLength,
                         ::testing::ValuesIn(testing::names_up_to_the_limit()),
                         [](const auto& p) { return p.param.label; });

// Files staged together are replaced only by their commits; a staged file that
// is dropped leaves its final file and folder as they were.
TEST(StagedFile, NothingIsReplacedBeforeTheCommit) {
    TempDir dir;
    write_file(dir / "kept.md", "old");
    write_file(dir / "replaced.md", "old");
    {
        // The inner block ends the life of both handles before the last checks. The one that was
        // never committed must then remove its own temporary, or it would appear in the listing.
        auto dropped = StagedFile::stage(dir / "kept.md", "new");
        auto committed = StagedFile::stage(dir / "replaced.md", "new");
        ASSERT_TRUE(dropped);
        ASSERT_TRUE(committed);
        EXPECT_EQ(read_file(dir / "kept.md"), "old");
        EXPECT_EQ(read_file(dir / "replaced.md"), "old");
        ASSERT_TRUE(committed->commit());
    }
    EXPECT_EQ(read_file(dir / "kept.md"), "old");
    EXPECT_EQ(read_file(dir / "replaced.md"), "new");
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"kept.md", "replaced.md"}));
}

TEST(AtomicWriteFailure, ParentIsARegularFile) {
    TempDir dir;
    write_file(dir / "plain", "not a folder");
    // The parent in this path is a file, so no temporary can be created there, and the file itself
    // must stay untouched.
    Result<void> result = write_file_atomically(dir / "plain" / "doc.json", "x");
    EXPECT_EQ(io_kind(result), IoErrorKind::NotADirectory);
    EXPECT_EQ(read_file(dir / "plain"), "not a folder");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"plain"});
}

TEST(AtomicWriteFailure, MissingFolder) {
    TempDir dir;
    // A missing parent is reported and not created.
    EXPECT_EQ(io_kind(write_file_atomically(dir / "absent" / "doc.json", "x")),
              IoErrorKind::NotFound);
}

TEST(AtomicWriteFailure, FinalNameIsAFolderAndStaysIntact) {
    TempDir dir;
    // Puts a file below doc.json, which makes the final name a folder with content that a wrong
    // replacement would lose.
    write_file(dir / "doc.json" / "inside", "kept");
    Result<void> result = write_file_atomically(dir / "doc.json", "x");
    EXPECT_EQ(io_kind(result), IoErrorKind::IsADirectory);
    EXPECT_EQ(read_file(dir / "doc.json" / "inside"), "kept");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"doc.json"});
}

// A write that fails half-way (the file size limit holds for root too) must
// remove its partial temporary and leave the old file as it was.
TEST(AtomicWriteFailure, FailedWriteKeepsOldContent) {
    TempDir dir;
    const fs::path target = dir / "tokens.enc";
    write_file(target, "old");

    // The limit and the signal handler belong to the whole process, so both are saved here and put
    // back before the expectations run.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process; once it is ignored, a write beyond the limit fails with
    // an error the code can return. It has to be ignored before the limit is lowered.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 8192 bytes against a limit of 1024: the first part fits and the rest fails, so a partial
    // temporary really exists and has to be cleaned up.
    Result<void> result = write_file_atomically(target, std::string(8192, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_EQ(io_kind(result), IoErrorKind::FileTooLarge);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"tokens.enc"});
}

// Output made piece by piece: the filler's own failure comes back unchanged,
// and what it wrote before failing never reaches the final name.
TEST(AtomicWriteFailure, AFailingFillIsReturnedAndLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "files.zip";
    write_file(target, "old");
    const Result<void> result = write_file_atomically_from(target, [](int fd) -> Result<void> {
        // Seven is the length of "partial". A short write returns a different error, which the
        // display check below would tell apart from the intended one.
        if (::write(fd, "partial", 7) != 7) return std::unexpected(AppError::io_from_errno());
        return std::unexpected(AppError::internal("Zip error: stop"));
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "Internal error: Zip error: stop");
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"files.zip"});
}

TEST(AtomicWriteFailure, PathWithoutFileName) {
    TempDir dir;
    // Joining an empty path adds a trailing separator, so the path names the folder and its file
    // name is empty.
    EXPECT_EQ(io_kind(write_file_atomically(dir.path() / "", "x")), IoErrorKind::InvalidInput);
}

TEST(AtomicWriteMode, ReplacedFileKeepsItsBits) {
    TempDir dir;
    const fs::path target = dir / "secret";
    write_file(target, "old");
    // 0640 differs both from 0644, which a new file gets under the common umask 022, and from the
    // owner-only 0600, so the bits must come from the old file.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(write_file_atomically(target, "new"));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission bits with set-user-ID,
    // set-group-ID and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(AtomicWriteMode, NewFileFollowsTheUmask) {
    TempDir dir;
    // A new file asks for 0666, and 0666 & ~027 leaves 0640. The umask holds for the whole
    // process, so it is restored before an assertion can leave the test.
    mode_t saved = umask(027);
    Result<void> result = write_file_atomically(dir / "fresh", "x");
    umask(saved);
    ASSERT_TRUE(result);
    struct stat info {};
    ASSERT_EQ(stat((dir / "fresh").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Writers racing on one path: every rename moves a complete file, so the end
// result is exactly one of the payloads and no temporary survives.
TEST(AtomicWriteConcurrency, RacingWritersNeverMixPayloads) {
    TempDir dir;
    const fs::path target = dir / "shared.json";
    std::vector<std::string> payloads;
    // Eight payloads of 64 KiB, each of one repeated letter, so content mixed from two writers or
    // cut short equals none of them.
    for (char c = 'a'; c < 'a' + 8; ++c) payloads.push_back(std::string(64 * 1024, c));

    std::vector<std::thread> writers;
    for (const std::string& payload : payloads) {
        // The threads hold references into payloads, which is filled before the first one starts
        // and does not grow afterwards; the joins below end them before it is destroyed.
        writers.emplace_back([&target, &payload] {
            for (int i = 0; i < 10; ++i) EXPECT_TRUE(write_file_atomically(target, payload));
        });
    }
    for (auto& writer : writers) writer.join();

    std::string content = read_file(target);
    // Which writer comes last is not fixed, so any one complete payload is accepted.
    EXPECT_NE(std::find(payloads.begin(), payloads.end(), content), payloads.end());
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"shared.json"});
}

// What lies beside the final file before a write, and whether the write's
// tidying leaves it. Ages are how long before the clock's now the entry was
// last modified.
enum class EntryKind { File, Link, Folder };

struct LeftoverCase {
    const char* name;
    const char* entry;
    EntryKind kind;
    std::chrono::seconds age;
    bool kept;
};

class AtomicWriteLeftovers : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(AtomicWriteLeftovers, RemovesOnlyStaleTemporariesOfTheSameName) {
    const LeftoverCase& c = GetParam();
    TempDir dir;
    // Stands still during the test and is passed to the write, so the ages are exact and do not
    // depend on how fast the test runs.
    ManualClock clock;
    const fs::path entry = dir / c.entry;
    switch (c.kind) {
        case EntryKind::File:
            write_file(entry, "half a save");
            break;
        case EntryKind::Link:
            write_file(dir / "elsewhere", "kept");
            fs::create_symlink(dir / "elsewhere", entry);
            break;
        case EntryKind::Folder:
            fs::create_directory(entry);
            break;
    }
    // Has to follow the creation of the entry, which sets the modification time itself.
    testing::set_modification_time(entry, clock.now() - c.age);

    ASSERT_TRUE(write_file_atomically(dir / "doc.json", "new bytes", IfExists::Replace, clock));
    EXPECT_EQ(read_file(dir / "doc.json"), "new bytes");
    // symlink_status looks at the entry itself and does not follow it, so a link counts as kept
    // for its own sake and not for its target's.
    EXPECT_EQ(fs::exists(fs::symlink_status(entry)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicWriteLeftovers,
    ::testing::Values(
        LeftoverCase{"stale", ".doc.json.tmp-a1b2c3d4e5f6", EntryKind::File, 3600s, false},
        LeftoverCase{"just_old_enough", ".doc.json.tmp-000000000000", EntryKind::File,
                     STALE_TEMPORARY_AGE, false},
        // Another writer of the same file may be using it right now.
        LeftoverCase{"in_use", ".doc.json.tmp-a1b2c3d4e5f6", EntryKind::File,
                     STALE_TEMPORARY_AGE - 1s, true},
        LeftoverCase{"other_file", ".other.json.tmp-a1b2c3d4e5f6", EntryKind::File, 3600s, true},
        LeftoverCase{"longer_name", ".doc.json.tmp-a1b2c3d4e5f6.tmp-a1b2c3d4e5f6", EntryKind::File,
                     3600s, true},
        LeftoverCase{"short_suffix", ".doc.json.tmp-a1b2c3", EntryKind::File, 3600s, true},
        LeftoverCase{"upper_case_suffix", ".doc.json.tmp-A1B2C3D4E5F6", EntryKind::File, 3600s,
                     true},
        LeftoverCase{"not_hidden", "doc.json.tmp-a1b2c3d4e5f6", EntryKind::File, 3600s, true},
        LeftoverCase{"link", ".doc.json.tmp-a1b2c3d4e5f6", EntryKind::Link, 3600s, true},
        LeftoverCase{"folder", ".doc.json.tmp-a1b2c3d4e5f6", EntryKind::Folder, 3600s, true}),
    [](const auto& p) { return p.param.name; });

TEST(AtomicWriteLeftoversOnFailure, AFailedWriteLeavesThemForTheNextOne) {
    TempDir dir;
    ManualClock clock;
    write_file(dir / "doc.json", "old");
    write_file(dir / ".doc.json.tmp-a1b2c3d4e5f6", "half a save");
    testing::set_modification_time(dir / ".doc.json.tmp-a1b2c3d4e5f6", clock.now() - 1h);
    // doc.json exists, so Refuse fails; the old temporary is past the age limit here and still
    // stays, because tidying belongs to a successful write.
    EXPECT_FALSE(write_file_atomically(dir / "doc.json", "x", IfExists::Refuse, clock));
    EXPECT_EQ(entries(dir.path()),
              (std::set<std::string>{".doc.json.tmp-a1b2c3d4e5f6", "doc.json"}));
    // The same folder and clock, but now the write succeeds and takes the leftover away.
    EXPECT_TRUE(write_file_atomically(dir / "doc.json", "x", IfExists::Replace, clock));
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"doc.json"});
}

struct RenameCase {
    const char* name;
    bool source_exists;
    bool target_exists;
    std::optional<IoErrorKind> error;
};

class RenameNoReplace : public ::testing::TestWithParam<RenameCase> {};

TEST_P(RenameNoReplace, NeverReplaces) {
    const RenameCase& c = GetParam();
    TempDir dir;
    if (c.source_exists) write_file(dir / "from", "source");
    if (c.target_exists) write_file(dir / "to", "target");

    // On success the helper yields nullopt, which equals the empty error of the "free_target" row.
    EXPECT_EQ(io_kind(rename_no_replace(dir / "from", dir / "to")), c.error);

    if (!c.error) {
        EXPECT_FALSE(fs::exists(dir / "from"));
        EXPECT_EQ(read_file(dir / "to"), "source");
    } else {
        // After a failure both sides must be as they were; with a missing source this also means
        // that none has appeared.
        EXPECT_EQ(fs::exists(dir / "from"), c.source_exists);
        if (c.target_exists) {
            EXPECT_EQ(read_file(dir / "to"), "target");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameNoReplace,
    ::testing::Values(RenameCase{"free_target", true, false, std::nullopt},
                      RenameCase{"taken_target", true, true, IoErrorKind::AlreadyExists},
                      RenameCase{"missing_source", false, false, IoErrorKind::NotFound}),
    [](const auto& p) { return p.param.name; });

TEST(RenameNoReplaceFolders, RefusesAnExistingFolder) {
    TempDir dir;
    // Both folders hold a file, so a merge or a replacement would show in the contents checked at
    // the end.
    write_file(dir / "a" / "x", "1");
    write_file(dir / "b" / "y", "2");
    EXPECT_EQ(io_kind(rename_no_replace(dir / "a", dir / "b")), IoErrorKind::AlreadyExists);
    // The refused source is still whole, and under a free name the folder moves together with what
    // it holds.
    ASSERT_TRUE(rename_no_replace(dir / "a", dir / "c"));
    EXPECT_EQ(read_file(dir / "c" / "x"), "1");
    EXPECT_EQ(read_file(dir / "b" / "y"), "2");
}

}  // namespace
}  // namespace tolvane
