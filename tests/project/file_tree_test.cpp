/*
 * Runs the functions that build, create, rename and delete entries of a project's document tree
 * against real files in a temporary data directory. Tests lay out files, links, sidecars or
 * database rows under "p1", call a tree function, then check both its answer and what is left on
 * disk. The parameterised suites derive from the same fixture, so every case starts with a fresh
 * project. Many refusals are compared by their full text, so rewording a message in the store
 * breaks these tests.
 */
#include "project/file_tree.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "file_store_fixture.hpp"
#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "project/sidecar_path.hpp"
#include "support/files_that_go.hpp"

namespace tolvane::project::files {
namespace {

namespace fs = std::filesystem;

class FileTree : public FileStoreTest {
protected:
    // A failed build is recorded without ending the test, and an empty list stands in for the
    // missing answer, so callers can loop over the result either way.
    std::vector<TreeNode> tree() {
        auto nodes = build_file_tree(id);
        EXPECT_TRUE(nodes) << nodes.error().display();
        return nodes ? *nodes : std::vector<TreeNode>{};
    }
    // "parent name/name" paths of the nodes, in answer order, rebuilt from parent ids.
    std::vector<std::string> paths_of(const std::vector<TreeNode>& nodes) {
        // Full path of each node already seen, keyed by its id. For "a", "b" inside it and "c.md"
        // inside that, the entries become "a", "a/b" and "a/b/c.md". This works in one pass only
        // because a folder is listed before its contents.
        std::map<std::string, std::string> by_id;
        std::vector<std::string> out;
        for (const TreeNode& node : nodes) {
            std::string path = node.name;
            if (node.parent_id) {
                EXPECT_TRUE(by_id.contains(*node.parent_id)) << "parent comes first: " << node.name;
                // If the parent has not been seen, the lookup inserts an empty string and the path
                // comes out as "/name", so the comparison in the calling test fails as well.
                path = by_id[*node.parent_id] + "/" + node.name;
            }
            by_id[node.id] = path;
            out.push_back(path);
        }
        return out;
    }
    // The place on disk comes from sidecar_json_path, as it does in has_sidecar, so the tests do
    // not depend on how sidecars are laid out. The default text serves tests that care only
    // whether the sidecar exists.
    void write_sidecar(std::string_view document, std::string_view text = "{}") {
        testing::write_file(sidecar_json_path(id, document), text);
    }
    bool has_sidecar(std::string_view document) {
        return fs::exists(sidecar_json_path(id, document));
    }
    // Looks up the row of a document by project and path. The answer is nullopt when there is no
    // row, which is how a test shows that none was written.
    std::optional<std::string> chapter_name(std::string_view file_path) {
        auto db = open_project_db(id);
        EXPECT_TRUE(db);
        auto select = db->prepare(
            "SELECT chapter_name FROM file_metadata WHERE project_id = ?1 AND file_path = ?2");
        EXPECT_TRUE(select->bind_all(id, file_path));
        if (select->step() != sqlite::Step::Row) return std::nullopt;
        return select->column_text(0);
    }
};

// A hidden folder hides everything below it, so "config" is missing although its own name has no
// dot. A folder whose only content is hidden is still listed, which is why "notes" remains.
TEST_F(FileTree, HiddenEntriesAndTheirContentsAreLeftOut) {
    write(".git/config", "x");
    write(".DS_Store", "x");
    write("notes/.draft.md", "x");
    EXPECT_EQ(paths_of(tree()), std::vector<std::string>{"notes"});
}

// SetUp has already put the project record and the database into ".studio", so the folder is not
// empty on disk; the tree must skip that store.
TEST_F(FileTree, ProjectWithOnlyItsStoreIsEmpty) {
    EXPECT_TRUE(tree().empty());
}

// A single chain of entries leaves one possible order, so the nodes can be checked by index. Tests
// with siblings sort the paths first or compare two reads.
TEST_F(FileTree, NestedDocumentComesAfterItsFolders) {
    write("a/b/c.md", "text");
    const auto nodes = tree();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].name, "a");
    EXPECT_EQ(nodes[0].node_type, "folder");
    EXPECT_FALSE(nodes[0].parent_id);
    EXPECT_EQ(nodes[1].name, "b");
    EXPECT_EQ(nodes[1].parent_id, nodes[0].id);
    EXPECT_EQ(nodes[2].name, "c.md");
    EXPECT_EQ(nodes[2].node_type, "file");
    EXPECT_EQ(nodes[2].parent_id, nodes[1].id);
    for (const TreeNode& node : nodes) {
        EXPECT_EQ(node.project_id, id);
        EXPECT_EQ(node.sort_order, 0);
        EXPECT_EQ(node.created_at, node.updated_at);
    }
}

TEST_F(FileTree, TimestampsAreTheModificationTime) {
    write("dated.md", "x");
    // The first entry is the access time, the second the modification time. 1'740'820'542 seconds
    // after the epoch is 09:15:42 UTC on 1 March 2025, and the 500'000'000 nanoseconds show up as
    // ".500" in the expected text.
    const timespec times[2] = {{1'740'820'542, 500'000'000}, {1'740'820'542, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("dated.md").c_str(), times, 0), 0);
    const auto nodes = tree();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].created_at, "2025-03-01T09:15:42.500+00:00");
}

// Ids are made afresh on each read, so an id from one answer cannot be looked up in the next.
// Paths are what stays the same, and the changing calls accordingly take paths.
TEST_F(FileTree, TwoReadsDifferOnlyInIds) {
    write("one.md", "1");
    write("dir/two.md", "2");
    const auto first = tree();
    const auto second = tree();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(paths_of(first), paths_of(second));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NE(first[i].id, second[i].id);
        EXPECT_EQ(first[i].node_type, second[i].node_type);
        EXPECT_EQ(first[i].updated_at, second[i].updated_at);
    }
}

TEST_F(FileTree, LinkToAFolderIsAFolderThatIsNotEntered) {
    write("real/inside.md", "x");
    // The target is relative to the folder holding the link, here the project itself. Entering the
    // link would add "alias/inside.md" to the list, and a link to a parent folder would never end.
    fs::create_directory_symlink("real", at("alias"));
    auto listed = paths_of(tree());
    std::ranges::sort(listed);
    EXPECT_EQ(listed, (std::vector<std::string>{"alias", "real", "real/inside.md"}));
    for (const TreeNode& node : tree()) {
        if (node.name == "alias") {
            EXPECT_EQ(node.node_type, "folder");
        }
    }
}

TEST_F(FileTree, ReadFailuresKeepTheirKinds) {
    auto missing = build_file_tree("no-such-project");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "Directory traversal error: IO error for operation on " +
                                             paths::project_dir("no-such-project").string() +
                                             ": No such file or directory (os error 2)");

    // For ".." only the opening words are compared, since the rest of the sentence is not part of
    // what this test fixes.
    auto invalid = build_file_tree("..");
    ASSERT_FALSE(invalid);
    EXPECT_TRUE(invalid.error().display().starts_with("Directory traversal error: "))
        << invalid.error().display();
}

// Links the tree cannot follow; each stays an entry of its own that the user can delete.
struct UnfollowableLink {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Resolved from "notes", where the test creates the link, unless it begins with a slash.
    const char* target;
};

class FileTreeUnfollowableLink : public FileTree,
                                 public ::testing::WithParamInterface<UnfollowableLink> {};

TEST_P(FileTreeUnfollowableLink, IsAFileEntryThatCanBeDeleted) {
    write("notes/a.md", "a");
    fs::create_symlink(GetParam().target, at("notes/broken"));
    // Reads the tree anew on each call, so the same helper shows the state before and after the
    // deletion. Sorting removes any dependence on the order of siblings.
    const auto sorted_paths = [&] {
        auto listed = paths_of(tree());
        std::ranges::sort(listed);
        return listed;
    };
    EXPECT_EQ(sorted_paths(), (std::vector<std::string>{"notes", "notes/a.md", "notes/broken"}));
    for (const TreeNode& node : tree()) {
        if (node.name == "broken") {
            EXPECT_EQ(node.node_type, "file");
        }
    }
    // Opening the project builds the tree too, so one bad link must not keep the whole project
    // from opening. The three entries are the folder, the document and the link.
    auto opened = get_project_with_tree(id);
    ASSERT_TRUE(opened) << opened.error().display();
    EXPECT_EQ(opened->tree.size(), 3u);

    auto deleted = delete_tree_node(id, "notes/broken");
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_EQ(sorted_paths(), (std::vector<std::string>{"notes", "notes/a.md"}));
    EXPECT_EQ(read("notes/a.md"), "a");
}

// The targets fail in different ways when followed: a missing file or folder gives "no such file",
// a path through the regular file "a.md" gives "not a directory", and the link that points to
// itself gives "too many levels". A tree that tolerated only the first kind would fail the last
// two cases.
INSTANTIATE_TEST_SUITE_P(Links, FileTreeUnfollowableLink,
                         ::testing::Values(UnfollowableLink{"Missing", "missing.md"},
                                           UnfollowableLink{"MissingFolder", "gone/x.md"},
                                           UnfollowableLink{"MissingOutside",
                                                            "/nonexistent-tolvane-target/x.md"},
                                           UnfollowableLink{"ThroughAFile", "a.md/x"},
                                           UnfollowableLink{"Loop", "broken"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The store is refused by where a path leads, not only by how it is spelled. None of the paths
// tried here contains ".studio", yet each one ends inside it.
TEST_F(FileTree, NothingInTheStoreIsDeletedThroughALink) {
    // Created here because a bare project has no content folder yet; "lnk/content" has to name
    // something that exists, or the refusal could be for a missing path.
    fs::create_directories(paths::project_content_dir(id));
    fs::create_directory_symlink(".studio", at("lnk"));
    // Leads back to the project folder, so "self/lnk/project.db" passes through two links before
    // it reaches the database.
    fs::create_directory_symlink(".", at("self"));
    const std::string record = read(".studio/project.json");
    for (const char* path : {"lnk/project.db", "lnk/project.json", "lnk/content", "lnk/content/",
                             "self/lnk/project.db"}) {
        SCOPED_TRACE(path);
        auto deleted = delete_tree_node(id, path);
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(), "Cannot delete .studio directory");
    }
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
    EXPECT_TRUE(fs::is_directory(paths::project_content_dir(id)));
    EXPECT_EQ(read(".studio/project.json"), record);

    // The link is the project's own entry, so it can go; the store stays.
    for (const char* link : {"self", "lnk/"}) {
        auto deleted = delete_tree_node(id, link);
        ASSERT_TRUE(deleted) << deleted.error().message;
    }
    // symlink_status looks at the link itself. Asking about the path alone would follow the link,
    // and a link left behind with a missing target would count as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("self"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("lnk"))));
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
    EXPECT_EQ(read(".studio/project.json"), record);
}

TEST_F(FileTree, CreateFileMakesItsFoldersAndMetadataRow) {
    // Neither "scenes" nor "act1" exists beforehand; both are made on the way to the file.
    auto created = create_tree_node(id, "scenes/act1", "Chapter 1.md", "file");
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_TRUE(fs::is_regular_file(at("scenes/act1/Chapter 1.md")));
    EXPECT_EQ(created->name, "Chapter 1.md");
    EXPECT_EQ(created->node_type, "file");
    // The answer carries no parent id even though the file lies two folders deep; parent ids are
    // filled in when the tree is built.
    EXPECT_FALSE(created->parent_id);
    EXPECT_EQ(created->created_at, created->updated_at);
    EXPECT_EQ(chapter_name("scenes/act1/Chapter 1.md"), "Chapter 1");
}

// The name is cut at its last dot, so "a.b.fountain" gives "a.b". A dot in first place starts no
// extension, which keeps ".notes" whole instead of leaving an empty chapter name.
TEST_F(FileTree, ChapterNameIsTheNameWithoutItsLastExtension) {
    const std::pair<const char*, const char*> cases[] = {{"Chapter 1.md", "Chapter 1"},
                                                         {"a.b.fountain", "a.b"},
                                                         {".notes", ".notes"},
                                                         {"plain", "plain"}};
    for (const auto& [name, chapter] : cases) {
        ASSERT_TRUE(create_tree_node(id, std::nullopt, name, "file")) << name;
        EXPECT_EQ(chapter_name(name), chapter) << name;
    }
}

TEST_F(FileTree, CreateNeverReplacesAnExistingFileOrItsRow) {
    ASSERT_TRUE(create_tree_node(id, std::nullopt, "draft.md", "file"));
    // Text is put in the file so that a second creation that opened and emptied it would be
    // noticed, not just one that reported success.
    write("draft.md", "precious");
    auto again = create_tree_node(id, std::nullopt, "draft.md", "file");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Failed to create file: File exists (os error 17)");
    EXPECT_EQ(read("draft.md"), "precious");

    // A row that outlived its file belonged to another document: the new one's replaces it.
    fs::remove(at("draft.md"));
    // The row is given a name that creation would never derive from "draft.md". Finding "draft"
    // afterwards proves that the stale row was replaced and not kept.
    auto db = open_project_db(id);
    ASSERT_TRUE(db->execute(
        "UPDATE file_metadata SET chapter_name = 'Renamed' WHERE file_path = ?1", "draft.md"));
    ASSERT_TRUE(create_tree_node(id, std::nullopt, "draft.md", "file"));
    EXPECT_EQ(chapter_name("draft.md"), "draft");
}

// Creating a folder that is already there succeeds and keeps its contents, whereas creating a file
// that is already there is an error.
TEST_F(FileTree, CreateFolderAndOtherNodeTypes) {
    write("existing/keep.md", "x");
    auto folder = create_tree_node(id, std::nullopt, "existing", "folder");
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(folder->node_type, "folder");
    EXPECT_EQ(read("existing/keep.md"), "x");

    // A node type other than "folder" makes a regular file and is handed back unchanged, here as
    // "asset".
    auto other = create_tree_node(id, "existing", "image.png", "asset");
    ASSERT_TRUE(other) << other.error().message;
    EXPECT_EQ(other->node_type, "asset");
    EXPECT_TRUE(fs::is_regular_file(at("existing/image.png")));
    EXPECT_FALSE(chapter_name("existing/image.png")) << "only a \"file\" gets a metadata row";
}

struct RefusedCreate {
    const char* parent;  // nullptr: absent
    const char* name;
    const char* error;
};

class FileTreeCreateRefusal : public FileTree,
                              public ::testing::WithParamInterface<RefusedCreate> {};

TEST_P(FileTreeCreateRefusal, CreatesNothing) {
    const RefusedCreate& c = GetParam();
    // An absent parent and an empty one are different input. Absent means the top of the project,
    // while "" is joined with the name into "/x.md" and refused as an absolute path.
    auto parent = c.parent ? std::optional<std::string_view>(c.parent) : std::nullopt;
    auto created = create_tree_node(id, parent, c.name, "file");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeCreateRefusal,
    ::testing::Values(RefusedCreate{"", "x.md",
                                    "Invalid path '/x.md': absolute paths are not allowed"},
                      RefusedCreate{"..", "x.md", "Invalid path '../x.md': '..' is not allowed"},
                      RefusedCreate{nullptr, ".studio/project.db",
                                    "Invalid path '.studio/project.db': '.studio' is reserved"}));

// The project must be found before anything is touched, or creating a file with its folders would
// bring a "ghost" project folder into being.
TEST_F(FileTree, ChangesForAMissingProjectCreateNothing) {
    for (const std::string ghost : {"ghost", ".."}) {
        const Rejection expected(fmt::format("Not found: Project '{}' not found", ghost),
                                 ErrorKind::NotFound);
        EXPECT_EQ(create_tree_node(ghost, std::nullopt, "a.md", "file").error(), expected);
        EXPECT_EQ(create_tree_node(ghost, std::nullopt, "dir", "folder").error(), expected);
        EXPECT_EQ(update_tree_node(ghost, "a.md", "b.md").error(), expected);
        // Taken literally, the project ".." is the folder above the projects, and this call would
        // then delete the folder that holds them all. It has to be turned down as an unknown
        // project.
        EXPECT_EQ(delete_tree_node(ghost, "projects").error(), expected);
    }
    EXPECT_FALSE(fs::exists(paths::projects_dir() / "ghost"));
    EXPECT_FALSE(fs::exists(paths::projects_dir() / "a.md"));
    EXPECT_TRUE(fs::exists(paths::projects_dir())) << "\"..\" never reaches the data directory";
}

// The sidecar's place is derived from the document's path, so a rename that moved only the
// document would leave the sidecar behind under the old name. Comparing its text shows that it was
// moved, not made anew.
TEST_F(FileTree, RenameMovesTheFileAndItsSidecar) {
    write("scenes/old.md", "text");
    write_sidecar("scenes/old.md", "{\"moved\":1}");
    auto renamed = update_tree_node(id, "scenes/old.md", "Notes.md");
    ASSERT_TRUE(renamed) << renamed.error().message;
    EXPECT_EQ(renamed->name, "Notes.md");
    EXPECT_EQ(renamed->node_type, "file");
    EXPECT_FALSE(renamed->parent_id);
    EXPECT_EQ(read("scenes/Notes.md"), "text");
    EXPECT_FALSE(fs::exists(at("scenes/old.md")));
    EXPECT_FALSE(has_sidecar("scenes/old.md"));
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "scenes/Notes.md")), "{\"moved\":1}");
}

// The new name is already taken here, by the file itself. The rule against replacing an entry must
// not turn this into a "File exists" error, and the sidecar must not be lost by moving it onto
// itself.
TEST_F(FileTree, RenameToTheSameNameChangesNothing) {
    write("same.md", "x");
    write_sidecar("same.md", "kept");
    auto renamed = update_tree_node(id, "same.md", "same.md");
    ASSERT_TRUE(renamed) << renamed.error().message;
    EXPECT_EQ(renamed->node_type, "file");
    EXPECT_EQ(read("same.md"), "x");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "same.md")), "kept");
}

TEST_F(FileTree, RenameWithoutSidecarCreatesNone) {
    write("plain.md", "x");
    ASSERT_TRUE(update_tree_node(id, "plain.md", "other.md"));
    EXPECT_FALSE(has_sidecar("other.md"));
    // Not even the folder for sidecars is made when there is nothing to move.
    EXPECT_FALSE(fs::exists(paths::project_content_dir(id)));
}

// The folder's name is part of every sidecar path below it, so the rename has to carry over
// documents at any depth, here one directly inside and one a level further down.
TEST_F(FileTree, RenamingAFolderTakesItsDocumentsSidecarsAlong) {
    write("act1/one.md", "1");
    write("act1/deep/two.md", "2");
    write_sidecar("act1/one.md", "one");
    write_sidecar("act1/deep/two.md", "two");
    auto renamed = update_tree_node(id, "act1", "Act I");
    ASSERT_TRUE(renamed) << renamed.error().message;
    EXPECT_EQ(renamed->node_type, "folder");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "Act I/one.md")), "one");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "Act I/deep/two.md")), "two");
    EXPECT_FALSE(has_sidecar("act1/one.md"));
    EXPECT_FALSE(has_sidecar("act1/deep/two.md"));
}

// All four texts differ, so a swap, an overwrite or a sidecar moved before the rename was refused
// would each show up in one of the checks.
TEST_F(FileTree, RenameNeverReplacesAnExistingEntry) {
    write("a.md", "a");
    write("b.md", "b");
    write_sidecar("a.md", "sidecar of a");
    write_sidecar("b.md", "sidecar of b");
    auto renamed = update_tree_node(id, "a.md", "b.md");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), "Failed to rename node: File exists (os error 17)");
    EXPECT_EQ(read("a.md"), "a");
    EXPECT_EQ(read("b.md"), "b");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "b.md")), "sidecar of b");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "a.md")), "sidecar of a");
}

// Holds std::string and not const char*, because one case has a NUL inside its name and its
// message, where a C string would end.
struct RefusedRename {
    std::string old_path;
    std::string new_name;
    std::string error;
};

class FileTreeRenameRefusal : public FileTree,
                              public ::testing::WithParamInterface<RefusedRename> {};

TEST_P(FileTreeRenameRefusal, LeavesTheProjectAlone) {
    write("doc.md", "x");
    auto renamed = update_tree_node(id, GetParam().old_path, GetParam().new_name);
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), GetParam().error);
    EXPECT_EQ(read("doc.md"), "x");
    // Matters for the cases whose old path is "" or "./": they name the project folder itself,
    // which must still be in place.
    EXPECT_TRUE(fs::is_directory(project()));
}

// The explicit lengths keep the text after the NUL: "nul\0.md" is 7 bytes, and the message around
// it is 42. The backslash is refused as a separator too, although it is an ordinary character in a
// Linux file name. The last case passes the checks on names and fails only at the rename itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeRenameRefusal,
    ::testing::Values(
        RefusedRename{"doc.md", "a/b.md", "Invalid name 'a/b.md'"},
        RefusedRename{"doc.md", "a\\b.md", "Invalid name 'a\\b.md'"},
        RefusedRename{"doc.md", "..", "Invalid name '..'"},
        RefusedRename{"doc.md", ".", "Invalid name '.'"},
        RefusedRename{"doc.md", std::string("nul\0.md", 7),
                      std::string("Invalid path 'nul\0.md': NUL is not allowed", 42)},
        RefusedRename{"../p2", "x", "Invalid path '../p2': '..' is not allowed"},
        RefusedRename{".studio", "store", "Invalid path '.studio': '.studio' is reserved"},
        RefusedRename{"", "renamed", "Cannot rename the project folder"},
        RefusedRename{"./", "renamed", "Cannot rename the project folder"},
        RefusedRename{"missing.md", "x.md",
                      "Failed to rename node: No such file or directory (os error 2)"}));

// Two documents at different depths and with different extensions stand for "each document";
// "keep.md" lies outside the folder and shows that the clean-up goes no further.
TEST_F(FileTree, DeletingAFolderRemovesSidecarsAndNarrationOfEachDocument) {
    write("x/one.md", "1");
    write("x/sub/two.fountain", "2");
    write("keep.md", "k");
    write_sidecar("x/one.md");
    write_sidecar("x/sub/two.fountain");
    write_sidecar("keep.md");
    write(".studio/audio/p_one.wav", "RIFF");
    auto db = audio::open_audio_db(id);
    ASSERT_TRUE(db);
    // Ties "x/one.md" to the sound file written above. The row holds only the bare file name, and
    // the file itself lies in ".studio/audio", outside the deleted folder, so removing "x" alone
    // would not reach it.
    ASSERT_TRUE(db->execute(
        "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
        "audio_file_path, created_at, updated_at) VALUES ('a1', ?1, 'x/one.md', 'p_1', 'h', "
        "'p_one.wav', 't', 't')",
        id));

    // The narration goes through the clean-up step registered in the fixture's SetUp; the sidecars
    // and the row need handling of their own because none of them lies inside "x".
    ASSERT_TRUE(delete_tree_node(id, "x"));
    EXPECT_FALSE(fs::exists(at("x")));
    EXPECT_FALSE(has_sidecar("x/one.md"));
    EXPECT_FALSE(has_sidecar("x/sub/two.fountain"));
    EXPECT_TRUE(has_sidecar("keep.md"));
    EXPECT_FALSE(fs::exists(at(".studio/audio/p_one.wav")));
    auto count = db->prepare("SELECT COUNT(*) FROM paragraph_audio");
    ASSERT_EQ(count->step(), sqlite::Step::Row);
    EXPECT_EQ(count->column_int64(0), 0);
}

// A folder whose files go meanwhile (a save that renames its temporary file)
// is still deleted whole.
TEST_F(FileTree, DeletingAFolderSucceedsWhenFilesGoUnderIt) {
    // Whether a file vanishes between listing and removal depends on timing, so the deletion is
    // repeated, each round with a folder of its own.
    for (int round = 0; round < 20; ++round) {
        const std::string folder = "drafts" + std::to_string(round);
        // Declared outside the callback so that the result can be checked once the files have
        // stopped moving.
        KindedResult<void> deleted;
        testing::while_files_go(at(folder), 400, [&] { deleted = delete_tree_node(id, folder); });
        ASSERT_TRUE(deleted) << "round " << round << ": " << deleted.error().message;
        EXPECT_FALSE(fs::exists(at(folder))) << "round " << round;
    }
}

// The file is written directly, so it has no sidecar, no metadata row and no narration. Finding
// nothing to clean up must not count as a failure.
TEST_F(FileTree, DeletingADocumentWithoutTracesSucceeds) {
    write("lonely.md", "x");
    ASSERT_TRUE(delete_tree_node(id, "lonely.md"));
    EXPECT_FALSE(fs::exists(at("lonely.md")));
}

TEST_F(FileTree, DeletingALinkRemovesOnlyTheLink) {
    write("target.md", "kept");
    write_sidecar("link.md");
    fs::create_symlink("target.md", at("link.md"));
    ASSERT_TRUE(delete_tree_node(id, "link.md"));
    EXPECT_FALSE(fs::is_symlink(at("link.md")));
    EXPECT_EQ(read("target.md"), "kept");
}

// Where a link in the project leads; every target must survive the link's deletion.
enum class LinkTarget { FileOutside, FolderOutside, FolderInside, Nowhere };

struct LinkDeletion {
    const char* name;
    LinkTarget target;
    const char* path = "link";  // as the caller names the link
};

// Adds a second temporary folder next to the data directory, so a link can lead to real files that
// do not belong to the project.
class FileTreeLinkDeletion : public FileTree, public ::testing::WithParamInterface<LinkDeletion> {
protected:
    testing::TempDir m_outside;
};

// Every target is set up in every case, whichever one the link uses, so the same checks afterwards
// cover them all. For Nowhere the target "gone.md" is deliberately never written.
TEST_P(FileTreeLinkDeletion, RemovesTheLinkAndNeverWhatItLeadsTo) {
    testing::write_file(m_outside / "secret.txt", "outside");
    testing::write_file(m_outside / "folder/inner.md", "outside");
    write("shared/inner.md", "inside");
    write_sidecar("shared/inner.md");
    switch (GetParam().target) {
        case LinkTarget::FileOutside:
            fs::create_symlink(m_outside / "secret.txt", at("link"));
            break;
        case LinkTarget::FolderOutside:
            fs::create_directory_symlink(m_outside / "folder", at("link"));
            break;
        case LinkTarget::FolderInside:
            fs::create_directory_symlink("shared", at("link"));
            break;
        case LinkTarget::Nowhere:
            fs::create_symlink(m_outside / "gone.md", at("link"));
            break;
    }

    auto deleted = delete_tree_node(id, GetParam().path);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("link"))));
    EXPECT_EQ(testing::read_file(m_outside / "secret.txt"), "outside");
    EXPECT_EQ(testing::read_file(m_outside / "folder/inner.md"), "outside");
    EXPECT_EQ(read("shared/inner.md"), "inside");
    EXPECT_TRUE(has_sidecar("shared/inner.md"));
}

// A trailing slash normally makes the system follow a link to its folder. The cases with "link/"
// and "./link/" make sure the link is removed even so, and the folder's contents are left alone.
INSTANTIATE_TEST_SUITE_P(Targets, FileTreeLinkDeletion,
                         ::testing::Values(LinkDeletion{"FileOutside", LinkTarget::FileOutside},
                                           LinkDeletion{"FolderOutside", LinkTarget::FolderOutside},
                                           LinkDeletion{"FolderInside", LinkTarget::FolderInside},
                                           LinkDeletion{"FolderInsideEndingInSlash",
                                                        LinkTarget::FolderInside, "link/"},
                                           LinkDeletion{"FolderOutsideEndingInSlash",
                                                        LinkTarget::FolderOutside, "./link/"},
                                           LinkDeletion{"Nowhere", LinkTarget::Nowhere}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Only the folder part of the path has to lie inside the project; the last part is taken as the
// entry itself, so a link may be deleted although its target is outside.
TEST_F(FileTree, ALinkOutInsideAFolderIsRemovedByItsPath) {
    testing::TempDir outside;
    testing::write_file(outside / "secret.txt", "outside");
    write("notes/keep.md", "k");
    fs::create_symlink(outside / "secret.txt", at("notes/link.txt"));
    ASSERT_TRUE(delete_tree_node(id, "notes/link.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("notes/link.txt"))));
    EXPECT_EQ(read("notes/keep.md"), "k");
    EXPECT_EQ(testing::read_file(outside / "secret.txt"), "outside");
}

TEST_F(FileTree, ThePathBeyondALinkOutIsStillRefused) {
    testing::TempDir outside;
    testing::write_file(outside / "folder/inner.md", "outside");
    fs::create_directory_symlink(outside / "folder", at("link"));
    // Three different reasons to refuse: the first path passes through the link and out of the
    // project, the second is absolute, and the third contains ".." even though it would come back
    // to the link.
    for (const char* path : {"link/inner.md", "/link", "link/../link"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(delete_tree_node(id, path));
    }
    EXPECT_EQ(delete_tree_node(id, "link/inner.md").error(),
              "Invalid path 'link/inner.md': it leads outside the project");
    EXPECT_EQ(testing::read_file(outside / "folder/inner.md"), "outside");
    EXPECT_TRUE(fs::is_symlink(at("link")));
}

struct RefusedDelete {
    const char* path;
    // Only the start is compared, so a message that goes on to quote the path can be listed
    // without its ending.
    const char* error_prefix;
};

class FileTreeDeleteRefusal : public FileTree,
                              public ::testing::WithParamInterface<RefusedDelete> {};

TEST_P(FileTreeDeleteRefusal, LeavesTheProjectAlone) {
    write("doc.md", "x");
    // Makes ".studio/content" exist, so that its refusal comes from the rule about the store and
    // not from a missing path.
    fs::create_directories(paths::project_content_dir(id));
    auto deleted = delete_tree_node(id, GetParam().path);
    ASSERT_FALSE(deleted);
    EXPECT_TRUE(deleted.error().message.starts_with(GetParam().error_prefix))
        << deleted.error().message;
    EXPECT_EQ(read("doc.md"), "x");
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
}

// Both "" and "./." come down to the project folder. The path "../p2" is refused for its ".."
// although no such project exists, so the form of a path is judged before its existence.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeDeleteRefusal,
    ::testing::Values(RefusedDelete{"nothing.md", "Path does not exist: \""},
                      RefusedDelete{".studio/content", "Cannot delete .studio directory"},
                      RefusedDelete{".studio", "Cannot delete .studio directory"},
                      RefusedDelete{"", "Cannot delete the project folder"},
                      RefusedDelete{"./.", "Cannot delete the project folder"},
                      RefusedDelete{"../p2", "Invalid path '../p2': '..' is not allowed"},
                      RefusedDelete{"/tmp",
                                    "Invalid path '/tmp': absolute paths are not allowed"}));

struct MissingNode {
    const char* path;
    const char* error;
};

class FileTreeMissingNode : public FileTree, public ::testing::WithParamInterface<MissingNode> {};

// Named as the caller named it, within the project, as the guard's sentences are.
TEST_P(FileTreeMissingNode, IsNamedByItsPathInTheProject) {
    // With "d" in place, the nested cases fail on their last part alone and not on a missing
    // folder.
    fs::create_directories(at("d"));
    auto deleted = delete_tree_node(id, GetParam().path);
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error(), GetParam().error);
}

// The path is quoted with its special characters escaped: a quotation mark becomes a backslash and
// a quotation mark, a tab becomes a backslash and "t". A leading "./" is kept as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeMissingNode,
    ::testing::Values(MissingNode{"gone.md", "Path does not exist: \"gone.md\""},
                      MissingNode{"d/gone.md", "Path does not exist: \"d/gone.md\""},
                      MissingNode{"./d/x\"y.md", "Path does not exist: \"./d/x\\\"y.md\""},
                      MissingNode{"d/\tgone.md", "Path does not exist: \"d/\\tgone.md\""}));

struct StudioName {
    const char* path;
    bool is_the_store;
};

class FileTreeStudioName : public FileTree, public ::testing::WithParamInterface<StudioName> {};

// What the window may write there it may delete, and the reverse: the private
// store is ".studio" at the top of the project, by its exact name.
TEST_P(FileTreeStudioName, WritesAndDeletesFollowOneRule) {
    const StudioName& c = GetParam();
    const auto created = create_tree_node(id, std::nullopt, c.path, "file");
    if (c.is_the_store) {
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error(), fmt::format("Invalid path '{}': '.studio' is reserved", c.path));
        // The refused creation left nothing behind, so the file is put there directly. Deletion is
        // then refused for an entry that does exist.
        write(c.path, "x");
        const auto deleted = delete_tree_node(id, c.path);
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(), "Cannot delete .studio directory");
        EXPECT_TRUE(fs::exists(at(c.path)));
    } else {
        ASSERT_TRUE(created) << created.error().message;
        const auto deleted = delete_tree_node(id, c.path);
        ASSERT_TRUE(deleted) << deleted.error().message;
        EXPECT_FALSE(fs::exists(at(c.path)));
    }
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
}

// Matching is by exact case and only at the top level, so ".STUDIO" and "sub/.studio" are ordinary
// folders, while "./.studio" is still the store.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTreeStudioName,
    ::testing::Values(StudioName{".studio/x.md", true}, StudioName{"./.studio/notes/x.md", true},
                      StudioName{".STUDIO/x.md", false}, StudioName{".Studio/notes/x.md", false},
                      StudioName{"sub/.studio/x.md", false}, StudioName{"sub/.Studio/x.md", false}),
    [](const auto& param_info) {
        // Test names may not contain dots or slashes, so those are dropped: "sub/.Studio/x.md"
        // becomes "subStudioxmd". Letter case is kept, which is all that separates it from the
        // name made for "sub/.studio/x.md".
        std::string name;
        for (const char c : std::string_view(param_info.param.path)) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

}  // namespace
}  // namespace tolvane::project::files
