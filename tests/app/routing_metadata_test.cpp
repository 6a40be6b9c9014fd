// Metadata, references, handles, chapters and project images through the
// dispatcher; their store errors take the sentence road.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using nlohmann::json;
using testing::DispatchHarness;
using testing::Reply;

// Each test gets its own fixture object, so it starts with a new harness and a new project holding
// two root files, a.md and b.md. SetUp makes them through the same commands the page would send,
// so a fault in project or tree creation shows up here first, before the test body has run.
class MetadataRouting : public ::testing::Test {
protected:
    void SetUp() override {
        m_id = ok("create_project", {{"name", "N"}, {"userId", "u"}})["id"];
        ok("create_tree_node",
           {{"projectId", m_id}, {"parentPath", nullptr}, {"name", "a.md"}, {"nodeType", "file"}});
        ok("create_tree_node",
           {{"projectId", m_id}, {"parentPath", nullptr}, {"name", "b.md"}, {"nodeType", "file"}});
    }
    // Serialises the arguments, calls the command and parses the answer. A refusal is recorded
    // with EXPECT, which doesn't end the test, and a null value is returned because an error text
    // is a plain sentence that json::parse would throw on.
    json ok(const std::string& name, const json& arguments) {
        Reply reply = m_harness.call(name, arguments.dump());
        EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
        return reply.ok ? json::parse(reply.text) : json();
    }
    // The reverse of ok: a successful answer is the failure here. The text comes back unparsed, so
    // a test compares the whole sentence, wording included.
    std::string error(const std::string& name, const json& arguments) {
        Reply reply = m_harness.call(name, arguments.dump());
        EXPECT_FALSE(reply.ok) << name << ": " << reply.text;
        return reply.text;
    }
    DispatchHarness m_harness;
    std::string m_id;
};

TEST_F(MetadataRouting, TemplatesAndFields) {
    EXPECT_FALSE(ok("get_templates", {{"projectId", m_id}}).empty());
    json created =
        ok("create_template", {{"projectId", m_id}, {"name", "T"}, {"description", nullptr}});
    // An absent description is left out of the record altogether. Answering with a null member
    // would make contains true and fail this line.
    EXPECT_FALSE(created.contains("description"));
    json field = ok("add_template_field", {{"projectId", m_id},
                                           {"templateId", created["id"]},
                                           {"fieldName", "Mood"},
                                           {"fieldType", "string"},
                                           {"defaultValue", nullptr},
                                           {"sortOrder", nullptr}});
    EXPECT_EQ(field["field_type"], "string");
    json with_fields =
        ok("get_template_with_fields", {{"projectId", m_id}, {"templateId", created["id"]}});
    EXPECT_EQ(with_fields["fields"].size(), 1u);
    EXPECT_EQ(ok("delete_template", {{"projectId", m_id}, {"templateId", created["id"]}}), nullptr);
    // The field type is checked while the arguments are decoded, so the answer names the argument
    // and lists the accepted variants, and the unknown template id "t" plays no part in it.
    EXPECT_EQ(error("add_template_field", {{"projectId", m_id},
                                           {"templateId", "t"},
                                           {"fieldName", "x"},
                                           {"fieldType", "colour"}}),
              "invalid argument `fieldType` of command `add_template_field`: unknown variant, "
              "expected one of `string`, `number`, `list`");
    // Here the arguments decode and the store itself fails, so the reply is a sentence for the
    // user that names neither the command nor the argument.
    EXPECT_EQ(error("get_templates", {{"projectId", "no-such-project"}}),
              "The requested item could not be found.");
}

TEST_F(MetadataRouting, FileMetadata) {
    // No c.md was created and no metadata was saved for it, yet the answer is null and not an
    // error: having no metadata is an ordinary state.
    EXPECT_EQ(ok("get_file_metadata", {{"projectId", m_id}, {"filePath", "c.md"}}), nullptr);
    ok("save_file_metadata", {{"projectId", m_id}, {"filePath", "a.md"}, {"templateId", nullptr}});
    json value = ok("save_metadata_field", {{"projectId", m_id},
                                            {"filePath", "a.md"},
                                            {"fieldName", "Pages"},
                                            {"fieldType", "number"},
                                            {"valueText", nullptr},
                                            {"valueNumber", 3},
                                            {"valueJson", nullptr}});
    // The value is sent as the integer 3. The JSON library compares integers and floating-point
    // numbers by value, so this line holds whether the answer is written 3 or 3.0.
    EXPECT_EQ(value["value_number"], 3.0);
    EXPECT_EQ(ok("get_file_metadata", {{"projectId", m_id}, {"filePath", "a.md"}})["fields"].size(),
              1u);
    EXPECT_EQ(ok("delete_metadata_field",
                 {{"projectId", m_id}, {"filePath", "a.md"}, {"fieldName", "Pages"}}),
              nullptr);
    EXPECT_EQ(ok("delete_file_metadata", {{"projectId", m_id}, {"filePath", "a.md"}}), nullptr);
}

TEST_F(MetadataRouting, HandlesAndReferences) {
    EXPECT_EQ(
        ok("save_file_handle", {{"projectId", m_id}, {"filePath", "b.md"}, {"handle", "bee"}}),
        nullptr);
    EXPECT_EQ(ok("get_file_handle", {{"projectId", m_id}, {"filePath", "b.md"}}), "bee");
    EXPECT_EQ(ok("get_all_project_handles", {{"projectId", m_id}}),
              json::parse(R"([{"handle":"bee","filePath":"b.md"}])"));
    // Uniqueness ignores case: "BEE" collides with the "bee" just given to b.md. The current file
    // is a.md, so the clash is with another document and not with the file's own handle.
    EXPECT_EQ(ok("validate_handle_unique",
                 {{"projectId", m_id}, {"handle", "BEE"}, {"currentFilePath", "a.md"}}),
              false);
    EXPECT_EQ(error("save_file_handle",
                    {{"projectId", m_id}, {"filePath", "a.md"}, {"handle", "no spaces"}}),
              "Handle must contain only letters, numbers, hyphens, and underscores");
    json scanned = ok("scan_file_references",
                      {{"projectId", m_id}, {"filePath", "a.md"}, {"content", "see @bee"}});
    EXPECT_EQ(scanned.size(), 1u);
    // The link runs from b.md to a.md, which is why the next two queries ask about a.md and look
    // at its incoming side. The null context is dropped from the answer, as the template's null
    // description was.
    json saved = ok("save_file_reference", {{"projectId", m_id},
                                            {"sourceFile", "b.md"},
                                            {"targetFile", "a.md"},
                                            {"referenceType", "link"},
                                            {"context", nullptr}});
    EXPECT_FALSE(saved.contains("context"));
    EXPECT_EQ(ok("has_incoming_references", {{"projectId", m_id}, {"filePath", "a.md"}}), true);
    EXPECT_EQ(
        ok("get_file_references", {{"projectId", m_id}, {"filePath", "a.md"}})["incoming"].size(),
        1u);
    EXPECT_EQ(ok("delete_file_references", {{"projectId", m_id}, {"filePath", "a.md"}}), nullptr);
    EXPECT_EQ(ok("delete_file_handle", {{"projectId", m_id}, {"filePath", "b.md"}}), nullptr);
}

TEST_F(MetadataRouting, ChaptersImagesAndPaths) {
    EXPECT_EQ(ok("update_chapter_name",
                 {{"projectId", m_id}, {"filePath", "a.md"}, {"chapterName", "One"}}),
              nullptr);
    // The inner braces make a JSON array of two strings. The JSON library reads a braced list as
    // an object only when each of its elements is itself a pair starting with a string.
    EXPECT_EQ(ok("reorder_chapters", {{"projectId", m_id}, {"filePaths", {"b.md", "a.md"}}}),
              nullptr);
    std::string folder = ok("ensure_assets_folder", {{"projectId", m_id}});
    EXPECT_TRUE(folder.ends_with("assets/images"));
    EXPECT_EQ(error("copy_image_to_project", {{"projectId", m_id}, {"sourcePath", "/no/such.png"}}),
              "Source image file does not exist at path: /no/such.png");
    // No missing.md exists, and the command still answers: it works out where the file would be
    // and doesn't require it to be there.
    std::string path =
        ok("get_project_file_path", {{"projectId", m_id}, {"filePath", "missing.md"}});
    EXPECT_TRUE(path.ends_with(m_id + "/missing.md")) << path;
    // The storyboard's media folder: a path to show stills by, nothing read or written.
    std::string shots = ok("get_project_file_path",
                           {{"projectId", m_id}, {"filePath", ".studio/storyboard/shots"}});
    EXPECT_TRUE(shots.ends_with(m_id + "/.studio/storyboard/shots")) << shots;
    // A parent step is refused in the file path and, below, in the project id as well. Both are
    // parts of the resulting path, so checking just one would let the other lead out of the
    // projects folder.
    EXPECT_EQ(error("get_project_file_path", {{"projectId", m_id}, {"filePath", "../x"}}),
              "Invalid path '../x': '..' is not allowed");
    EXPECT_EQ(error("get_project_file_path", {{"projectId", ".."}, {"filePath", "x"}}),
              "Invalid project id '..'");
    EXPECT_EQ(
        error("import_pdf_to_markdown",
              {{"projectId", m_id}, {"sourcePath", "/no/such.pdf"}, {"destinationName", "x"}}),
        "Source PDF file does not exist at path: /no/such.pdf");
}

}  // namespace
}  // namespace tolvane::app
