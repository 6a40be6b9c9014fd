// The operations that write a document or an image take every name the file
// system takes, up to its 255-byte limit and in any script.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_store_fixture.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_contents.hpp"
#include "project/file_tree.hpp"
#include "project/project_images.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_source.hpp"
#include "support/file_name_lengths.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::files {
namespace {

namespace fs = std::filesystem;

// Each save sends this same empty document, so the expected sidecar differs from one save to the
// next only through the digest of the markdown.
constexpr std::string_view DOC_JSON = R"({"type":"doc","content":[]})";

class NameLength : public FileStoreTest,
                   public ::testing::WithParamInterface<testing::NamedLength> {
protected:
    // Hands back the result unchecked, so that a test can stop on a refusal and print its message.
    KindedResult<FileContentResponse> save(std::string_view file_path, std::string_view markdown) {
        return save_file_with_dual_format(id, file_path, std::string(DOC_JSON),
                                          std::string(markdown), m_activity);
    }
    // Checks the pair of files behind one document. The expected JSON carries a digest computed
    // from this markdown, so a sidecar left over from an earlier text does not pass.
    void expect_saved(std::string_view file_path, std::string_view markdown) {
        EXPECT_EQ(read(file_path), markdown);
        EXPECT_EQ(testing::read_file(sidecar_json_path(id, file_path)),
                  tiptap::with_recorded_digest(DOC_JSON, markdown));
    }

    DirtyTimestamps m_activity;
};

TEST_P(NameLength, ADocumentIsCreatedAndSavedInBothForms) {
    const std::string& name = GetParam().name;
    auto created = create_tree_node(id, "chapters", name, "file");
    ASSERT_TRUE(created) << created.error().message;
    EXPECT_EQ(read("chapters/" + name), "");

    // The length limit holds for one path component, so the folder in front takes nothing from the
    // bytes left to the name.
    auto saved = save("chapters/" + name, "First words.");
    ASSERT_TRUE(saved) << saved.error().message;
    expect_saved("chapters/" + name, "First words.");
}

TEST_P(NameLength, ADocumentRenamedToTheNameIsSavedInBothForms) {
    ASSERT_TRUE(save("draft.md", "Before the rename."));
    // The new name is given without a folder and draft.md lies at the top of the project, so the
    // same string serves as the path from here on.
    auto renamed = update_tree_node(id, "draft.md", GetParam().name);
    ASSERT_TRUE(renamed) << renamed.error().message;

    auto saved = save(GetParam().name, "After the rename.");
    ASSERT_TRUE(saved) << saved.error().message;
    expect_saved(GetParam().name, "After the rename.");
}

// The label, not the file name, names each case, because gtest takes only ASCII letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Names, NameLength,
                         ::testing::ValuesIn(testing::names_up_to_the_limit(".md")),
                         [](const auto& p) { return p.param.label; });

// A suite of its own keeps the .png names out of the document tests, which would otherwise run
// with them too.
class ImageNameLength : public NameLength {};

TEST_P(ImageNameLength, AnImageIsCopiedUnderTheName) {
    testing::TempDir sources;
    // The source itself bears the long name, since the copy takes its target name from the source.
    // The answer must hold that name whole, neither shortened nor numbered.
    const fs::path source = sources / GetParam().name;
    testing::write_file(source, "image bytes");

    auto copied = copy_image_to_project(id, source.string());
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(*copied, "assets/images/" + GetParam().name);
    EXPECT_EQ(read(*copied), "image bytes");
}

INSTANTIATE_TEST_SUITE_P(Names, ImageNameLength,
                         ::testing::ValuesIn(testing::names_up_to_the_limit(".png")),
                         [](const auto& p) { return p.param.label; });

}  // namespace
}  // namespace tolvane::project::files
