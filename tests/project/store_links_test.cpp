// The store's path commands never reach the project's private store through a
// link that another program put in the project, and leave the store as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "file_store_fixture.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_contents.hpp"
#include "project/file_tree.hpp"
#include "project/project_images.hpp"
#include "support/failure_text.hpp"

namespace tolvane::project::files {
namespace {

namespace fs = std::filesystem;

// One command through a link; it answers its error text, or "" when it went through.
struct StoreCall {
    // Used as the test's suffix, so it must be unique and hold no spaces.
    const char* name;
    // The project id is passed in when the test runs, because the cases are set up before the
    // fixture has made its project. The timestamps are passed to all the calls, though only the
    // save uses them.
    std::function<std::string(std::string_view project_id, DirtyTimestamps& dirty)> call;
    // The whole message is compared, not just a part of it.
    const char* error;
};

// Looks only at whether there is a value and never reads it, so one template serves results of
// different types, void included.
template <typename T, typename E>
std::string error_of(const std::expected<T, E>& result) {
    return result ? std::string() : testing::failure_text(result.error());
}

// FileStoreTest already is a GoogleTest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class StoreThroughLink : public FileStoreTest, public ::testing::WithParamInterface<StoreCall> {};

TEST_P(StoreThroughLink, IsRefusedAndTheStoreStaysAsItWas) {
    // Makes sure the content folder exists, so that the case deleting it has a real target and the
    // check afterwards means something.
    fs::create_directories(paths::project_content_dir(id));
    // Relative targets resolve from the folder the link stands in, here the project's root, so
    // "lnk/project.json" reaches the record in .studio. The second link takes the place of the
    // assets folder, and the third leads to a single file.
    fs::create_directory_symlink(".studio", at("lnk"));
    fs::create_directory_symlink(".studio", at("assets"));
    fs::create_symlink(".studio/project.json", at("record.json"));
    // Read before the command runs, to be compared with the record afterwards.
    const std::string record = read(".studio/project.json");

    DirtyTimestamps dirty;
    EXPECT_EQ(GetParam().call(id, dirty), GetParam().error);

    EXPECT_EQ(read(".studio/project.json"), record);
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
    EXPECT_TRUE(fs::is_directory(paths::project_content_dir(id)));
    // These are the names that the commands would have left in the store: x.txt from the write,
    // x.md from the save and the new file, sub from the new folder, y.json from the rename, and
    // images from the images folder.
    for (const char* made : {"x.txt", "x.md", "sub", "y.json", "images"}) {
        EXPECT_FALSE(fs::exists(paths::project_studio_dir(id) / made)) << made;
    }
}

// The messages quote the path as the caller gave it, with the link's name, and give the reserved
// folder it leads to as the reason. For a new node that path is the parent and the name joined,
// "lnk" and "x.md" giving 'lnk/x.md'.
INSTANTIATE_TEST_SUITE_P(
    Commands, StoreThroughLink,
    ::testing::Values(StoreCall{"Read",
                                [](std::string_view p, DirtyTimestamps&) {
                                    return error_of(get_file_content(p, "lnk/project.json"));
                                },
                                "Invalid path 'lnk/project.json': '.studio' is reserved"},
                      StoreCall{"ReadAFileLink",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // Here the last part of the path is itself the link, so
                                    // looking at the folders above the file would not be enough to
                                    // refuse it.
                                    return error_of(get_file_content(p, "record.json"));
                                },
                                "Invalid path 'record.json': '.studio' is reserved"},
                      StoreCall{"Write",
                                [](std::string_view p, DirtyTimestamps&) {
                                    return error_of(update_file_content(p, "lnk/x.txt", "x"));
                                },
                                "Invalid path 'lnk/x.txt': '.studio' is reserved"},
                      StoreCall{"WriteAFileLink",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // If this write reached the link's target, the project's
                                    // record would be replaced by an empty object. The comparison
                                    // of the record would show it.
                                    return error_of(update_file_content(p, "record.json", "{}"));
                                },
                                "Invalid path 'record.json': '.studio' is reserved"},
                      StoreCall{"Save",
                                [](std::string_view p, DirtyTimestamps& dirty) {
                                    // This command is given both forms of a document, the editor's
                                    // JSON and the text, so it could put more than one file on
                                    // disk. It must be refused before it does.
                                    return error_of(save_file_with_dual_format(
                                        p, "lnk/x.md", R"({"type":"doc"})", "x", dirty));
                                },
                                "Invalid path 'lnk/x.md': '.studio' is reserved"},
                      StoreCall{"CreateFile",
                                [](std::string_view p, DirtyTimestamps&) {
                                    return error_of(create_tree_node(p, "lnk", "x.md", "file"));
                                },
                                "Invalid path 'lnk/x.md': '.studio' is reserved"},
                      StoreCall{"CreateFolder",
                                [](std::string_view p, DirtyTimestamps&) {
                                    return error_of(create_tree_node(p, "lnk", "sub", "folder"));
                                },
                                "Invalid path 'lnk/sub': '.studio' is reserved"},
                      StoreCall{"Rename",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // The new name is harmless; the refusal is for the node being
                                    // renamed. Going through with it would take the record away
                                    // from where the project looks for it.
                                    return error_of(
                                        update_tree_node(p, "lnk/project.json", "y.json"));
                                },
                                "Invalid path 'lnk/project.json': '.studio' is reserved"},
                      StoreCall{"DeleteTheDatabase",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // Deleting answers with a message of its own, which names the
                                    // protected folder and not the path that was asked for.
                                    return error_of(delete_tree_node(p, "lnk/project.db"));
                                },
                                "Cannot delete .studio directory"},
                      StoreCall{"DeleteAFolder",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // The target is a folder, created at the start of the test,
                                    // and is refused with the same message as a single file.
                                    return error_of(delete_tree_node(p, "lnk/content"));
                                },
                                "Cannot delete .studio directory"},
                      StoreCall{"MakeTheImagesFolder",
                                [](std::string_view p, DirtyTimestamps&) {
                                    // The caller gives no path here: the command builds
                                    // 'assets/images' itself and still has to notice that "assets"
                                    // is a link. Followed, it would create .studio/images.
                                    return error_of(ensure_assets_folder(p));
                                },
                                "Invalid path 'assets/images': '.studio' is reserved"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::project::files
