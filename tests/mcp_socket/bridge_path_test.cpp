// The bridge's path check: normalising, the refusals in their order and what
// each says, the links that are followed inside the project or refused (fail
// closed), and the entry a deletion names.

#include "mcp_socket/bridge_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "infra/paths.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

// Gives each test a data folder of its own with the project p1, a Chapters folder inside it, and a
// folder named outside that lies beyond the project, as a target for links that must be refused.
class BridgePathTest : public ::testing::Test {
protected:
    // The variable is set in the initialiser list, before the body asks for project folders, so
    // that p1 is made below the temporary root.
    BridgePathTest() : m_env("TOLVANE_DATA_DIR", m_root.path().string()) {
        testing::make_bare_project("p1");
        fs::create_directories(paths::project_dir("p1") / "Chapters");
        fs::create_directories(m_root / "outside");
    }
    // The target is stored as given and need not exist, which the dangling and looping links rely
    // on. A relative target is read from the folder that holds the link: Chapters/Inner.md
    // pointing to one.md means Chapters/one.md.
    void link(const std::string& name, const fs::path& target) {
        fs::create_symlink(target, paths::project_dir("p1") / name);
    }

    // Declared before m_env, which is built from its path; destruction runs the other way round,
    // so the environment is restored before the folder goes.
    testing::TempDir m_root;
    testing::ScopedEnv m_env;
};

// Shared by NormalisingTest and EntryTest, which both take a leading "!" as the sign that a
// refusal is expected.
struct PathCase {
    std::string path;
    std::string expected;  // the relative path, or the error code ("!code")
};

class NormalisingTest : public BridgePathTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NormalisingTest, ResolvesOrRefuses) {
    auto resolved = resolve_bridge_path("p1", GetParam().path);
    if (GetParam().expected.starts_with('!')) {
        // The streamed text is evaluated only when the assertion fails, which is when there is a
        // value to read; the success branch reads error() on the same terms.
        ASSERT_FALSE(resolved.has_value()) << resolved->relative;
        EXPECT_EQ("!" + resolved.error().code, GetParam().expected);
        EXPECT_EQ(resolved.error().status, 400);
    } else {
        ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
        EXPECT_EQ(resolved->relative, GetParam().expected);
        // Neither file of the accepted rows is created by this test, so a path resolves without
        // anything being there, as a write of a new file needs.
        EXPECT_EQ(resolved->absolute, paths::project_dir("p1") / GetParam().expected);
    }
}

// The first row loses its leading ".", the doubled slash and the trailing slash. Rows that reduce
// to nothing are refused as missing input. "a/../b.md" would end up inside the project again, yet
// it is refused: a ".." is not worked out, it is enough by itself.
INSTANTIATE_TEST_SUITE_P(Paths, NormalisingTest,
                         ::testing::Values(PathCase{"./Chapters//one.md/", "Chapters/one.md"},
                                           PathCase{"notes.md", "notes.md"},
                                           PathCase{"", "!invalid_input"},
                                           PathCase{".", "!invalid_input"},
                                           PathCase{"./", "!invalid_input"},
                                           PathCase{"/notes.md", "!path_outside_project"},
                                           PathCase{"../x.md", "!path_outside_project"},
                                           PathCase{"a/../b.md", "!path_outside_project"},
                                           // The guard comes before the hidden-name check.
                                           PathCase{"a/../.x", "!path_outside_project"},
                                           PathCase{".studio/project.json", "!invalid_input"},
                                           PathCase{"notes/.old.md", "!invalid_input"},
                                           PathCase{".hidden/x.md", "!invalid_input"}));

// The empty path and the hidden one share the code invalid_input, so only the text tells an agent
// which of the two it sent.
TEST_F(BridgePathTest, TheMessagesAreTheAgentFacingOnes) {
    EXPECT_EQ(resolve_bridge_path("p1", "").error().message,
              "A project-relative file path is required, for example \"Chapters/chapter-1.md\".");
    EXPECT_EQ(resolve_bridge_path("p1", "../x").error().message,
              "That path leaves the project folder. Pass a path relative to the project root, with "
              "no \"..\" segments and no leading \"/\".");
    EXPECT_EQ(resolve_bridge_path("p1", ".x").error().message,
              "Hidden paths (starting with '.') are not part of a project's content. Pass a path "
              "whose folders and file name don't start with a dot.");
}

// The name becomes the last part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores. The message is expected from resolve_bridge_path, and from
// resolve_bridge_entry too unless entry_code is set.
struct NamedRefusal {
    std::string name;
    std::string path;
    std::string message;
    // What the entry a deletion names answers instead: nothing is there to remove.
    std::optional<std::string> entry_code = std::nullopt;
};

const std::string TOO_LONG =
    "That path is too long: a file or folder name holds at most 255 bytes, and a whole path "
    "about 4,000. Pass shorter names.";
const std::string NUL_CHARACTER =
    "That path holds a NUL character, which no file or folder name can hold. Pass the path "
    "without it.";
const std::string NOT_A_FOLDER =
    "Part of that path is a file, not a folder, so nothing can be inside it. Pass a path whose "
    "folders are folders; list_projects with the project_id shows what is there.";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NamedRefusal. Failures then show the short name instead of a path of thousands of bytes.
void PrintTo(const NamedRefusal& c, std::ostream* out) {
    *out << c.name;
}

class NamedRefusalTest : public BridgePathTest,
                         public ::testing::WithParamInterface<NamedRefusal> {};

// A path the file system cannot take is refused for what is wrong with it,
// before anything is written through it.
TEST_P(NamedRefusalTest, SaysWhatIsWrongWithThePath) {
    // The file and the link to it serve the three rows that run through a file; the other rows are
    // refused for the text of the path itself.
    testing::write_file(paths::project_dir("p1") / "notes.md", "x");
    link("NotesLink", "notes.md");
    auto resolved = resolve_bridge_path("p1", GetParam().path);
    ASSERT_FALSE(resolved.has_value()) << resolved->relative;
    EXPECT_EQ(resolved.error().status, 400);
    EXPECT_EQ(resolved.error().code, "invalid_input");
    EXPECT_EQ(resolved.error().message, GetParam().message);
    auto entry = resolve_bridge_entry("p1", GetParam().path);
    ASSERT_FALSE(entry.has_value()) << entry->relative;
    // For a deletion, a path that runs through a file simply names nothing, so its code is
    // file_not_found; a path that is too long or holds a NUL gets the same message from both
    // functions.
    if (GetParam().entry_code) {
        EXPECT_EQ(entry.error().code, *GetParam().entry_code);
    } else {
        EXPECT_EQ(entry.error().message, GetParam().message);
    }
}

// Builds a path that is long only as a whole: steps(600) is 600 times 7 bytes plus 4, so 4,204
// bytes, while no single name is longer than 6.
std::string steps(std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) path += "folder/";
    return path + "x.md";
}

// 253 letters and ".md" make 256 bytes, one more than a name may hold. The NUL rows pass their
// length (16 and 9 bytes) because a string built from the bare literal would stop at the NUL and
// leave an ordinary path.
INSTANTIATE_TEST_SUITE_P(
    Paths, NamedRefusalTest,
    ::testing::Values(
        NamedRefusal{"NameOf256Bytes", std::string(253, 'a') + ".md", TOO_LONG},
        NamedRefusal{"FolderOf256Bytes", std::string(256, 'a') + "/x.md", TOO_LONG},
        NamedRefusal{"PathPastTheSystemsLimit", steps(600), TOO_LONG},
        NamedRefusal{"Nul", std::string("Chapters/one\0.md", 16), NUL_CHARACTER},
        NamedRefusal{"NulAtTheEnd", std::string("notes.md\0", 9), NUL_CHARACTER},
        NamedRefusal{"ThroughAFile", "notes.md/one.md", NOT_A_FOLDER, "file_not_found"},
        NamedRefusal{"DeepThroughAFile", "notes.md/a/b.md", NOT_A_FOLDER, "file_not_found"},
        NamedRefusal{"ThroughALinkToAFile", "NotesLink/one.md", NOT_A_FOLDER, "file_not_found"}),
    [](const auto& param_info) { return param_info.param.name; });

// 252 letters and ".md" make 255 bytes, one less than the refused row above. The folder in front
// shows that the limit is counted for each name, not for the path.
TEST_F(BridgePathTest, ANameOfExactly255BytesIsAName) {
    const std::string name = std::string(252, 'a') + ".md";
    auto resolved = resolve_bridge_path("p1", "Chapters/" + name);
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
    EXPECT_EQ(resolved->relative, "Chapters/" + name);
}

TEST_F(BridgePathTest, ALinkInsideTheProjectIsFollowedToItsTarget) {
    link("Alias", "Chapters");
    auto resolved = resolve_bridge_path("p1", "Alias/one.md");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->relative, "Chapters/one.md");
    link("Self", ".");
    // The link leads to the project root itself, which leaves no relative path, so it is refused
    // with the same code as ".".
    EXPECT_EQ(resolve_bridge_path("p1", "Self").error().code, "invalid_input");
    link("Private", ".studio");
    // Nothing in the sent path starts with a dot; the refusal comes from .studio, so the
    // hidden-name check also has to look at the path after its links are followed.
    EXPECT_EQ(resolve_bridge_path("p1", "Private/project.json").error().message,
              resolve_bridge_path("p1", ".x").error().message);
}

// What a read or a deletion is told of a path where nothing is names the
// path with its links followed, as the store would have it, whether nothing
// is at the path or it runs through a file.
TEST_F(BridgePathTest, NothingThereIsNamedWithTheLinksFollowed) {
    testing::write_file(paths::project_dir("p1") / "Chapters" / "notes.md", "x");
    link("Alias", "Chapters");
    // Only the first element spells out its type; the loop's list type is deduced from it, and the
    // braced ones after it are converted.
    for (const auto& [sent, named] :
         {std::pair<std::string, std::string>{"Alias/notes.md/one.md", "Chapters/notes.md/one.md"},
          {"Alias/notes.md/a/b.md", "Chapters/notes.md/a/b.md"},
          {"Alias/missing.md", "Chapters/missing.md"}}) {
        auto file = resolve_bridge_file("p1", sent);
        ASSERT_FALSE(file.has_value()) << sent;
        EXPECT_EQ(file.error().code, "file_not_found") << sent;
        // Missing data is compared as a JSON null, so an error without data fails the comparison
        // instead of reading an empty optional.
        EXPECT_EQ(file.error().data.value_or(nullptr), nlohmann::json({{"file_path", named}}))
            << sent;
    }
    auto entry = resolve_bridge_entry("p1", "Alias/notes.md/one.md");
    ASSERT_FALSE(entry.has_value()) << entry->relative;
    // A deletion names the path under "path", where reading a file uses "file_path".
    EXPECT_EQ(entry.error().data.value_or(nullptr),
              nlohmann::json({{"path", "Chapters/notes.md/one.md"}}));
}

struct LinkCase {
    std::string name;
    std::string path;
};

class FailClosedTest : public BridgePathTest, public ::testing::WithParamInterface<LinkCase> {};

// Out leads to a folder that exists, Dangling to a place outside where nothing is, and Loop to
// itself, so it has no target at all. All three get the same code: a link that cannot be followed
// to a place inside the project counts as leaving it.
TEST_P(FailClosedTest, IsRefusedAndNothingLeadsThroughIt) {
    link("Out", m_root / "outside");
    link("Dangling", m_root / "outside" / "missing");
    link("Loop", "Loop");
    auto resolved = resolve_bridge_path("p1", GetParam().path);
    ASSERT_FALSE(resolved.has_value()) << resolved->relative;
    EXPECT_EQ(resolved.error().code, "path_outside_project");
}

// "Out/new/x.md" has no folder new behind the link, so the refusal must come from where the link
// leads and not from what is found there.
INSTANTIATE_TEST_SUITE_P(Links, FailClosedTest,
                         ::testing::Values(LinkCase{"outside", "Out"},
                                           LinkCase{"below_outside", "Out/new/x.md"},
                                           LinkCase{"dangling", "Dangling"},
                                           LinkCase{"below_dangling", "Dangling/x.md"},
                                           LinkCase{"loop", "Loop/x.md"}),
                         [](const auto& param_info) { return param_info.param.name; });

class EntryTest : public BridgePathTest, public ::testing::WithParamInterface<PathCase> {};

// The entry a deletion names: a link as the last name is the link itself.
TEST_P(EntryTest, NamesTheLinkItselfWhereverItLeads) {
    // The file gives Inner.md a target and makes Alias/one.md an entry that exists, which the last
    // check of the test requires.
    testing::write_file(paths::project_dir("p1") / "Chapters" / "one.md", "x");
    link("Alias", "Chapters");
    link("Chapters/Inner.md", "one.md");
    link("Dangling", m_root / "outside" / "missing");
    link("Out", m_root / "outside");
    link("Loop", "Loop");
    link("Private", ".studio");
    link(".Hidden", "Chapters");
    auto resolved = resolve_bridge_entry("p1", GetParam().path);
    if (GetParam().expected.starts_with('!')) {
        ASSERT_FALSE(resolved.has_value()) << resolved->relative;
        EXPECT_EQ("!" + resolved.error().code, GetParam().expected);
    } else {
        ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
        EXPECT_EQ(resolved->relative, GetParam().expected);
        // symlink_status looks at the link without following it. A plain exists on the path would
        // follow Dangling to its missing target and report that nothing is there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(resolved->absolute)));
    }
}

// Links are followed in every name but the last: "Alias/Inner.md" becomes Chapters/Inner.md, not
// Chapters/one.md. So Out, Loop and Private can be named for removal, while "Out/x.md" and
// "Private/project.json" are refused because there the link is a folder on the way. ".Hidden" is
// refused for its own name, although it leads to Chapters.
INSTANTIATE_TEST_SUITE_P(
    Entries, EntryTest,
    ::testing::Values(PathCase{"Alias", "Alias"}, PathCase{"./Alias/", "Alias"},
                      PathCase{"Alias/Inner.md", "Chapters/Inner.md"},
                      PathCase{"Alias/one.md", "Chapters/one.md"}, PathCase{"Dangling", "Dangling"},
                      PathCase{"Out", "Out"}, PathCase{"Loop", "Loop"},
                      PathCase{"Private", "Private"}, PathCase{"Chapters", "Chapters"},
                      PathCase{"Out/x.md", "!path_outside_project"},
                      PathCase{"../Alias", "!path_outside_project"},
                      PathCase{"Private/project.json", "!invalid_input"},
                      PathCase{".Hidden", "!invalid_input"}, PathCase{"", "!invalid_input"}));

}  // namespace
}  // namespace tolvane::mcp_socket
