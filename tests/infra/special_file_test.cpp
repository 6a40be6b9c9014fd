/*
 * Runs one table of directory entries through two questions: what special_file_at says of the
 * path, and what open_for_reading refuses. Each EntryCase makes its entry in the fixture's
 * temporary folder and holds the SpecialFile expected, or nothing, and both parameterised tests
 * compare against that same value, so the look and the open have to agree. A separate test then
 * times whole-file text and byte reads of a named pipe and compares the refusal's exact message.
 */
#include "infra/special_file.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "infra/file_bytes.hpp"
#include "infra/text_file.hpp"
#include "support/named_pipe.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// A Unix socket bound at `path`; the file stays after the descriptor closes.
void bind_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // A failed ASSERT leaves only this function, so the maker that called it still goes on and
    // returns its path.
    ASSERT_GE(fd, 0);
    // Zeroed first, because the copy below fills at most all but the last byte of sun_path and the
    // path must end in a zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the file system entry; nothing listens on it. EXPECT rather than
    // ASSERT lets the descriptor be closed even when the bind fails.
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

struct EntryCase {
    const char* name;
    // Makes the entry in the folder and answers its path.
    std::function<fs::path(const fs::path& folder)> make;
    std::optional<SpecialFile> special;
};

class SpecialFileAt : public ::testing::TestWithParam<EntryCase> {
protected:
    // The folder's path counts towards a socket's path, which has to fit the small fixed array
    // sun_path.
    testing::TempDir m_folder{testing::TempRoot::Short};
};

TEST_P(SpecialFileAt, NamesOnlyWhatIsNeitherAFileNorAFolder) {
    EXPECT_EQ(special_file_at(GetParam().make(m_folder.path())), GetParam().special);
}

// The open a read makes refuses what the look names, judged on what it opened.
TEST_P(SpecialFileAt, AReadsOpenRefusesTheSameEntries) {
    const auto opened = open_for_reading(GetParam().make(m_folder.path()));
    // An open can fail for reasons other than a special file. get_if then gives null, so such a
    // failure compares as nullopt, just as a successful open does.
    const auto* special = opened ? nullptr : std::get_if<SpecialFile>(&opened.error());
    EXPECT_EQ(special != nullptr ? std::optional(*special) : std::nullopt, GetParam().special);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SpecialFileAt,
    ::testing::Values(
        EntryCase{"RegularFile",
                  [](const fs::path& folder) {
                      testing::write_file(folder / "a.md", "text");
                      return folder / "a.md";
                  },
                  std::nullopt},
        EntryCase{"Folder", [](const fs::path& folder) { return folder; }, std::nullopt},
        EntryCase{"NothingThere", [](const fs::path& folder) { return folder / "missing.md"; },
                  std::nullopt},
        EntryCase{"NamedPipe",
                  [](const fs::path& folder) {
                      EXPECT_EQ(::mkfifo((folder / "pipe.md").c_str(), 0600), 0);
                      return folder / "pipe.md";
                  },
                  SpecialFile::NamedPipe},
        EntryCase{"LinkToANamedPipe",
                  [](const fs::path& folder) {
                      EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
                      // The target is relative, so it resolves against the link's own folder. The
                      // case expects the pipe's kind, not the link's.
                      fs::create_symlink("pipe", folder / "link.md");
                      return folder / "link.md";
                  },
                  SpecialFile::NamedPipe},
        EntryCase{"Socket",
                  [](const fs::path& folder) {
                      bind_socket(folder / "socket.md");
                      return folder / "socket.md";
                  },
                  SpecialFile::Socket},
        EntryCase{"CharacterDevice", [](const fs::path&) { return fs::path("/dev/null"); },
                  SpecialFile::CharacterDevice}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A whole-file read for a document's path neither waits for a writer of a
// named pipe nor reads from one: it answers at once, whatever looked before.
TEST(ReadOfANamedPipe, IsRefusedAtOnce) {
    using namespace std::chrono_literals;
    testing::TempDir folder{testing::TempRoot::Short};
    const testing::NamedPipe pipe(folder / "pipe.md");
    testing::PipeCalls calls(pipe);
    const std::string refusal = pipe.path().native() + " is a named pipe, not a regular file";

    // Opening a pipe for reading normally blocks until a writer comes. The outer optional is empty
    // when the call did not answer within the second; the inner result is the read's own answer,
    // so the two are checked in turn.
    const auto text = calls.within(1s, [&] { return read_regular_text_file(pipe.path()); });
    ASSERT_TRUE(text.has_value()) << "read_regular_text_file waited";
    ASSERT_FALSE(*text);
    EXPECT_EQ(text->error().message(), refusal);

    const auto bytes = calls.within(1s, [&] { return read_regular_file_bytes(pipe.path()); });
    ASSERT_TRUE(bytes.has_value()) << "read_regular_file_bytes waited";
    ASSERT_FALSE(*bytes);
    EXPECT_EQ(bytes->error().message(), refusal);
}

}  // namespace
}  // namespace tolvane
