/*
 * Checks the project file listing and the chat's file reader against real files in temporary
 * folders. The listing tests fill one project and compare the returned paths, their order and the
 * text flag. The chat tests point the data variables at temporary folders, make project "p1" there
 * and then read files by path, expecting either text with MIME type and size or one exact refusal
 * message. A parameterised suite builds on the same fixture and tries paths that leave the project
 * or enter its store, directly, through links or through dot segments.
 */
#include "project/file_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "file_store_fixture.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::files {
namespace {

namespace fs = std::filesystem;

class FileListing : public FileStoreTest {
protected:
    // Keeps the order of the listing, so comparing the result with a vector checks the order as
    // well as the contents.
    std::vector<std::string> listed_paths() {
        std::vector<std::string> out;
        for (const ProjectFile& file : list_project_files(id)) out.push_back(file.path);
        return out;
    }
};

// A leading dot hides a file but not a folder: .hidden.md is dropped while .git/config is listed.
// A .studio folder is skipped at the top and also below drafts.
TEST_F(FileListing, KeepsVisibleRegularFilesOutsideTheStore) {
    write("notes.md", "hello");
    write(".hidden.md", "x");
    write(".studio/content/1a2b.json", "{}");
    write(".git/config", "[core]");
    write("drafts/.studio/stray.md", "x");
    // The relative target resolves from the link's own folder to notes.md, a file that is listed
    // itself. The link is still left out, so a file is not reported twice under two names.
    fs::create_symlink("notes.md", at("link.md"));

    const auto files = list_project_files(id);
    // Stops the test here on a wrong count, because the lines below index into the vector.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, ".git/config");
    EXPECT_EQ(files[0].name, "config");
    EXPECT_FALSE(files[0].is_text) << "no extension";
    EXPECT_EQ(files[1].path, "notes.md");
    EXPECT_EQ(files[1].size, 5u);
    EXPECT_TRUE(files[1].is_text);
}

// Capitals sort before small letters, so "Zeta.md" (Z is 0x5A) precedes "alpha.md" (a is 0x61).
// "notes.md" precedes "notes/x.md" because '.' is 0x2E and '/' is 0x2F; comparing
// std::filesystem::path objects would go component by component and put "notes/x.md" first.
TEST_F(FileListing, SortsByThePathsBytes) {
    write("Zeta.md", "");
    write("alpha.md", "");
    write("Beta/x.txt", "");
    write("notes/x.md", "");
    write("notes.md", "");
    EXPECT_EQ(listed_paths(), (std::vector<std::string>{"Beta/x.txt", "Zeta.md", "alpha.md",
                                                        "notes.md", "notes/x.md"}));
}

TEST_F(FileListing, TextFlagFollowsTheExtensionExactly) {
    // What follows the last dot of the file name decides, with its letter case: "archive.tar.json"
    // counts as json, and "README.MD" is not text although "a.md" is. The dot in "dir.x/b" belongs
    // to the folder and gives b no extension.
    const std::pair<const char*, bool> cases[] = {
        {"a.md", true},       {"a.fountain", true},       {"a.svelte", true},
        {"README.MD", false}, {"a.png", false},           {"Makefile", false},
        {"dir.x/b", false},   {"archive.tar.json", true}, {"trailing.", false}};
    for (const auto& [name, text] : cases) write(name, "");
    // The listing is sorted by path and the table is not, so entries are paired by path instead of
    // by position.
    for (const ProjectFile& file : list_project_files(id)) {
        for (const auto& [name, text] : cases) {
            if (file.path == name) {
                EXPECT_EQ(file.is_text, text) << name;
            }
        }
    }
}

// An unknown id gives an empty list, not an error. The file written outside the project gives ".."
// something to find if the id were simply joined to a path.
TEST_F(FileListing, MissingOrInvalidProjectListsNothing) {
    EXPECT_TRUE(list_project_files("no-such-project").empty());
    write("../p2/secret.md", "x");
    EXPECT_TRUE(list_project_files("..").empty());
}

// The chat attaches files of a project: m_dir is the folder of project "p1".
class ChatFileReading : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so both environment variables already point
    // at the temporary folders when the project is made.
    ChatFileReading() { testing::make_bare_project("p1"); }

    // Returns the absolute path of the new file, so that a call can be nested inside read().
    fs::path file(std::string_view name, std::string_view content) {
        testing::write_file(m_dir / name, content);
        return m_dir / name;
    }
    TextResult<ChatFileContent> read(const fs::path& path) {
        return read_file_content_for_chat(path.string());
    }

    // The order of these members matters. Each folder must exist before the variable that names it
    // is set, and m_dir comes last because the project path depends on TOLVANE_DATA_DIR.
    // Destruction runs in reverse, so the variables go before their folders.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    testing::TempDir m_app_home;
    testing::ScopedEnv m_xdg{"XDG_DATA_HOME", m_app_home.path().string()};
    const fs::path m_dir = paths::project_dir("p1");
};

TEST_F(ChatFileReading, AnswersTextMimeTypeAndSize) {
    auto read_back = read(file("notes.md", "ten bytes!"));
    ASSERT_TRUE(read_back) << read_back.error();
    // The tuple holds the text, the MIME type and the size in bytes, here 10 for "ten bytes!".
    EXPECT_EQ(*read_back, (ChatFileContent{"ten bytes!", "text/markdown", 10}));
}

// Unknown or absent extensions fall back to text/plain. The match is case-sensitive, so
// "README.MD" gets the fallback and not text/markdown, and the leading dot of ".env" does not
// start an extension.
TEST_F(ChatFileReading, MimeTypeByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.markdown", "text/markdown"}, {"a.fountain", "text/x-fountain"},
        {"a.json", "application/json"},  {"a.mjs", "text/javascript"},
        {"a.ts", "text/typescript"},     {"a.htm", "text/html"},
        {"a.yml", "text/yaml"},          {"a.toml", "text/toml"},
        {"a.css", "text/css"},           {"a.xml", "text/xml"},
        {"a.csv", "text/csv"},           {"README.MD", "text/plain"},
        {"a.txt", "text/plain"},         {"LICENSE", "text/plain"},
        {".env", "text/plain"}};
    for (const auto& [name, mime] : cases) {
        auto read_back = read(file(name, "x"));
        ASSERT_TRUE(read_back) << name << ": " << read_back.error();
        EXPECT_EQ(std::get<1>(*read_back), mime) << name;
    }
}

// The limit is inclusive: a file of exactly 1048576 bytes is read, and one byte more is refused
// with its real size in the message.
TEST_F(ChatFileReading, SizeLimitIsOneMebibyte) {
    EXPECT_TRUE(read(file("exact.txt", std::string(MAX_CHAT_FILE_BYTES, 'a'))));
    auto too_big = read(file("big.txt", std::string(MAX_CHAT_FILE_BYTES + 1, 'a')));
    ASSERT_FALSE(too_big);
    EXPECT_EQ(too_big.error(), "File size (1048577 bytes) exceeds maximum allowed size (1MB)");
}

TEST_F(ChatFileReading, RefusalsNameTheirCause) {
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that did so
    // here would hang the test instead of failing it.
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(m_dir / "folder");
    fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");

    // A dangling link is followed and reported like a missing file. "/dev/null" lies in no
    // project, yet the answer is about its file kind, so that check comes before the project
    // check. In "caf\xE9" the last byte opens a three-byte UTF-8 sequence that never continues.
    const std::pair<fs::path, const char*> cases[] = {
        {m_dir / "missing.md", "File does not exist"},
        {m_dir / "dangling", "File does not exist"},
        {m_dir / "folder",
         "Failed to read file (may not be a text file): Is a directory (os error 21)"},
        {fifo, "Failed to read file (may not be a text file): not a regular file"},
        {"/dev/null", "Failed to read file (may not be a text file): not a regular file"},
        {file("latin1.txt", "caf\xE9"),
         "Failed to read file (may not be a text file): stream did not contain valid UTF-8"},
    };
    for (const auto& [path, error] : cases) {
        auto read_back = read(path);
        ASSERT_FALSE(read_back) << path;
        EXPECT_EQ(read_back.error(), error) << path;
    }
}

TEST_F(ChatFileReading, NeverReadsTheApplicationDirectory) {
    const fs::path store = paths::app_data_dir() / "tokens.enc";
    testing::write_file(store, "secret");
    // Both links have harmless names inside the project, so the refusal has to depend on where a
    // path leads and not on its text.
    fs::create_symlink(store, m_dir / "innocent.txt");
    fs::create_directory_symlink(paths::app_data_dir(), m_dir / "app");
    for (const fs::path& path : {store, m_dir / "innocent.txt", m_dir / "app" / "tokens.enc"}) {
        auto read_back = read(path);
        ASSERT_FALSE(read_back) << path;
        EXPECT_EQ(read_back.error(), "Files in the application data directory cannot be attached");
    }
}

// One refused path with the exact message expected for it. The name becomes part of the test name,
// so it must be unique and made of letters, digits or underscores.
struct ChatRefusal {
    const char* name;
    // A function and not a string, because the cases are built at registration, before a fixture
    // has created its temporary folders.
    std::function<std::string(const fs::path& project, const fs::path& outside)> path;
    const char* error;
};

class ChatFileOutsideAProject : public ChatFileReading,
                                public ::testing::WithParamInterface<ChatRefusal> {
protected:
    ChatFileOutsideAProject() {
        // The targets are created for real; otherwise a case could be refused with "File does not
        // exist" and prove nothing about the location.
        testing::write_file(m_outside / "home/.bashrc", "export SECRET=1");
        testing::write_file(m_outside / "elsewhere.md", "not a project's");
        testing::write_file(m_dir / ".studio/content/1a2b.json", "{}");
        testing::write_file(paths::projects_dir() / "loose/notes.md", "no project.json");
        testing::write_file(paths::data_dir().value() / "stray.md", "beside the projects");
        fs::create_symlink(m_outside / "elsewhere.md", m_dir / "link-out.md");
        fs::create_directory_symlink(m_outside / "home", m_dir / "home-link");
        fs::create_symlink(m_dir / ".studio/project.json", m_dir / "record.json");
    }
    testing::TempDir m_outside;
};

TEST_P(ChatFileOutsideAProject, IsRefused) {
    auto read_back = read_file_content_for_chat(GetParam().path(m_dir, m_outside.path()));
    // If a read gets through, the failure output shows the text it returned.
    ASSERT_FALSE(read_back) << std::get<0>(*read_back);
    EXPECT_EQ(read_back.error(), GetParam().error);
}

constexpr const char* NOT_IN_A_PROJECT = "Only files inside a project can be attached";
constexpr const char* IN_THE_STORE = "Files in a project's .studio folder cannot be attached";

// Relative paths are refused even when a file of that name could exist in a project. For absolute
// ones the resolved place counts: "record.json" sits in the project but leads into .studio, so it
// gets the store message, while "link-out.md" gets the project message.
INSTANTIATE_TEST_SUITE_P(
    Paths, ChatFileOutsideAProject,
    ::testing::Values(
        ChatRefusal{"EtcPasswd", [](auto&, auto&) { return "/etc/passwd"; }, NOT_IN_A_PROJECT},
        ChatRefusal{"ProcCmdline", [](auto&, auto&) { return "/proc/self/cmdline"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"HomeBashrc",
                    [](auto&, const fs::path& outside) { return outside / "home/.bashrc"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"Relative", [](auto&, auto&) { return "../../etc/passwd"; },
                    "The file path must be absolute"},
        ChatRefusal{"RelativeInsideTheProject", [](auto&, auto&) { return "notes.md"; },
                    "The file path must be absolute"},
        ChatRefusal{"LinkOut",
                    [](const fs::path& project, auto&) { return project / "link-out.md"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"ThroughAFolderLinkOut",
                    [](const fs::path& project, auto&) { return project / "home-link/.bashrc"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"DotDotOutOfTheProject",
                    [](const fs::path& project, const fs::path& outside) {
                        // Up from p1, projects and the data folder to where both temporary
                        // folders live.
                        return project / "../../.." / outside.filename() / "elsewhere.md";
                    },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"FolderWithoutProjectJson",
                    [](auto&, auto&) { return paths::projects_dir() / "loose/notes.md"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{"BesideTheProjects",
                    [](auto&, auto&) { return paths::data_dir().value() / "stray.md"; },
                    NOT_IN_A_PROJECT},
        ChatRefusal{
            "InTheStore",
            [](const fs::path& project, auto&) { return project / ".studio/content/1a2b.json"; },
            IN_THE_STORE},
        ChatRefusal{"ProjectRecord",
                    [](const fs::path& project, auto&) { return project / ".studio/project.json"; },
                    IN_THE_STORE},
        ChatRefusal{"LinkIntoTheStore",
                    [](const fs::path& project, auto&) { return project / "record.json"; },
                    IN_THE_STORE}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Links and dot segments are accepted as long as they end inside the project. A failed read
// becomes an empty ChatFileContent, which shows up as a plain mismatch.
TEST_F(ChatFileReading, ReadsAProjectFileAlsoThroughALinkInsideTheProject) {
    file("drafts/one.md", "one");
    fs::create_symlink(m_dir / "drafts/one.md", m_dir / "alias.md");
    EXPECT_EQ(read(m_dir / "drafts/one.md").value_or(ChatFileContent{}),
              (ChatFileContent{"one", "text/markdown", 3}));
    EXPECT_EQ(read(m_dir / "alias.md").value_or(ChatFileContent{}),
              (ChatFileContent{"one", "text/markdown", 3}));
    EXPECT_EQ(read(m_dir / "drafts/../drafts/./one.md").value_or(ChatFileContent{}),
              (ChatFileContent{"one", "text/markdown", 3}));
}

}  // namespace
}  // namespace tolvane::project::files
