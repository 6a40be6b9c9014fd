// remove_tree on real folders: everything goes, links go without what they
// name, and a missing folder is no error. Entries that another thread removes
// meanwhile are the project delete's test (projects_test.cpp).

#include "infra/remove_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

TEST(RemoveTree, RemovesEverythingButWhatLinksName) {
    TempDir root;
    const fs::path folder = root / "project";
    write_file(folder / "a.md", "a");
    write_file(folder / "deep/er/b.md", "b");
    write_file(root / "outside/kept.md", "kept");
    fs::create_directory_symlink(root / "outside", folder / "deep/to-outside");
    fs::create_symlink(root / "outside/kept.md", folder / "to-kept.md");

    EXPECT_FALSE(remove_tree(folder));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(root / "outside/kept.md"));
    EXPECT_FALSE(remove_tree(folder)) << "a missing folder";
    write_file(root / "one-file", "x");
    EXPECT_FALSE(remove_tree(root / "one-file"));
    EXPECT_FALSE(fs::exists(root / "one-file"));
}

}  // namespace
}  // namespace tolvane
