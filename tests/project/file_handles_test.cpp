/*
 * Checks the handles of a project's files: which are accepted, when two count as the same, how
 * they are listed and what saving and deleting leave in the database. A handle is stored as an
 * ordinary metadata field under a reserved name, so some tests use the general metadata functions
 * to create rows that save_file_handle would refuse, or to look at what it wrote. Operations
 * return results with an AppError; the fixture's helpers turn an unexpected one into a test
 * failure.
 */
#include "project/file_handles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "created_project_fixture.hpp"
#include "infra/json/codec.hpp"
#include "project/file_metadata.hpp"

namespace tolvane::project {
namespace {

constexpr const char* PATTERN_MESSAGE =
    "Handle must contain only letters, numbers, hyphens, and underscores";
constexpr const char* LENGTH_MESSAGE = "Handle must be 50 characters or less";

class FileHandles : public CreatedProjectTest {
protected:
    void save(std::string_view path, std::string_view handle) {
        auto saved = save_file_handle(id, path, handle, clock);
        ASSERT_TRUE(saved) << saved.error().display();
    }
    // A failed call and a file without a handle both come back as nullopt; the EXPECT tells them
    // apart by failing the test for the first. unique() does the same with false.
    std::optional<std::string> handle_of(std::string_view path) {
        auto found = get_file_handle(id, path);
        EXPECT_TRUE(found) << found.error().display();
        return found.value_or(std::nullopt);
    }
    bool unique(std::string_view handle, std::string_view current) {
        auto answer = validate_handle_unique(id, handle, current);
        EXPECT_TRUE(answer) << answer.error().display();
        return answer.value_or(false);
    }
};

struct HandleCase {
    std::string handle;
    const char* refusal;  // nullptr: saved
};

TEST_F(FileHandles, HandlesAreCheckedForCharactersThenLength) {
    // The text with 60 letters and a space breaks both rules and must get the pattern message,
    // which fixes the order of the checks. 51 letters break only the length rule and 50 are
    // accepted. Letters means ASCII letters, so the accented one is refused, while a lone hyphen
    // is enough.
    const std::vector<HandleCase> cases = {
        {"", PATTERN_MESSAGE},
        {"has space", PATTERN_MESSAGE},
        {"caf\u00e9", PATTERN_MESSAGE},
        {"@hero", PATTERN_MESSAGE},
        {"a.b", PATTERN_MESSAGE},
        {std::string(60, 'a') + " x", PATTERN_MESSAGE},
        {std::string(51, 'a'), LENGTH_MESSAGE},
        {std::string(50, 'a'), nullptr},
        {"Dark-forest_2", nullptr},
        {"-", nullptr},
    };
    for (const HandleCase& c : cases) {
        auto saved = save_file_handle(id, "doc.md", c.handle, clock);
        if (c.refusal) {
            ASSERT_FALSE(saved) << c.handle;
            EXPECT_EQ(saved.error().kind(), AppErrorKind::InvalidInput) << c.handle;
            EXPECT_EQ(app_error_to_ipc(saved.error()), c.refusal) << c.handle;
        } else {
            ASSERT_TRUE(saved) << c.handle << ": " << saved.error().display();
            EXPECT_EQ(handle_of("doc.md"), c.handle);
        }
    }
    // Three of the cases were saved for the same file, yet one row remains.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM metadata_fields WHERE field_name = ?1", SYSTEM_HANDLE_FIELD), 1)
        << "re-saving updates the one handle row";
}

TEST_F(FileHandles, HandlesAreUniqueInAnyLetterCaseExceptForTheirOwnFile) {
    save("a.md", "Bob");
    auto taken = save_file_handle(id, "b.md", "bob", clock);
    ASSERT_FALSE(taken);
    EXPECT_EQ(app_error_to_ipc(taken.error()), "Handle 'bob' is already used by another file");
    EXPECT_EQ(handle_of("b.md"), std::nullopt);
    // The uniqueness check has to come before the metadata row is created, or the refused save
    // would leave an empty row for b.md.
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata WHERE file_path = 'b.md'"), 0)
        << "a refused handle writes nothing";

    // The file's own handle is left out of the comparison, so a change of letter case alone goes
    // through and is stored as given.
    save("a.md", "BOB");
    EXPECT_EQ(handle_of("a.md"), "BOB");

    EXPECT_TRUE(unique("bob", "a.md"));
    EXPECT_FALSE(unique("bob", "b.md"));
    EXPECT_TRUE(unique("has space", "b.md")) << "the pattern is not tested here";
}

// The given handle takes the full Unicode lower-case mapping, the stored one
// SQLite's ASCII-only LOWER; only rows written as plain fields can differ.
TEST_F(FileHandles, UniquenessLowersTheGivenHandleByUnicode) {
    for (const auto& [path, stored] :
         {std::pair{"a.md", "\u00e4rger"}, std::pair{"b.md", "\u00c4x"}}) {
        // Written as a plain field because save_file_handle refuses letters outside ASCII.
        ASSERT_TRUE(save_metadata_field(id, path, std::string(SYSTEM_HANDLE_FIELD),
                                        FieldType::String, std::string(stored), std::nullopt,
                                        std::nullopt, clock));
    }
    EXPECT_FALSE(unique("\u00c4RGER", "c.md"));
    EXPECT_TRUE(unique("\u00c4x", "c.md")) << "the stored \u00c4 stays upper case in SQLite";
}

TEST_F(FileHandles, ListIsInByteOrderOfTheHandles) {
    // Chosen to tell byte order from others: the first bytes are 0x2D, 0x31, 0x41, 0x5A, 0x5F and
    // 0x61. An order that ignores case would put "alpha" before "Zed".
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"alpha.md", "alpha"}, {"zed.md", "Zed"}, {"under.md", "_u"},
        {"one.md", "1st"},     {"dash.md", "-x"}, {"Alpha.md", "Alpha2"}};
    for (const auto& [path, handle] : saved) save(path, handle);
    auto handles = get_all_project_handles(id);
    ASSERT_TRUE(handles) << handles.error().display();
    std::vector<std::string> order;
    for (const HandleInfo& info : *handles) order.push_back(info.handle);
    EXPECT_EQ(order, (std::vector<std::string>{"-x", "1st", "Alpha2", "Zed", "_u", "alpha"}));
    EXPECT_EQ(json::to_text(handles->front()), R"({"handle":"-x","filePath":"dash.md"})");
}

TEST_F(FileHandles, AFileWithoutHandleAnswersNullAndDeletingItSucceeds) {
    EXPECT_EQ(handle_of("none.md"), std::nullopt);
    EXPECT_TRUE(delete_file_handle(id, "none.md"));
}

TEST_F(FileHandles, SavingCreatesTheMetadataRowAndDeletingLeavesIt) {
    save("doc.md", "hero");
    // Two levels: value() throws if the call failed, and the optional inside says whether the file
    // has a metadata row at all.
    auto metadata = get_file_metadata(id, "doc.md").value();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->metadata.template_id, std::nullopt);
    ASSERT_EQ(metadata->fields.size(), 1u);
    EXPECT_EQ(metadata->fields[0].field_type, FieldType::String);
    EXPECT_EQ(metadata->fields[0].value_text, "hero");

    ASSERT_TRUE(delete_file_handle(id, "doc.md"));
    EXPECT_EQ(handle_of("doc.md"), std::nullopt);
    // Only the field is gone. The row stays, so other metadata of the file would not be lost with
    // its handle.
    metadata = get_file_metadata(id, "doc.md").value();
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->fields.empty());
}

TEST_F(FileHandles, AHandleRowWithoutTextIsADatabaseError) {
    ASSERT_TRUE(save_metadata_field(id, "doc.md", std::string(SYSTEM_HANDLE_FIELD),
                                    FieldType::String, std::nullopt, std::nullopt, std::nullopt,
                                    clock));
    // A row without text is reported as an error and not taken for a file without a handle. One
    // such row also makes the listing of the whole project fail.
    EXPECT_EQ(failure_of(get_file_handle(id, "doc.md")).display(),
              "Database error: Invalid column type Null at index: 0, name: value_text");
    EXPECT_EQ(failure_of(get_all_project_handles(id)).kind(), AppErrorKind::DatabaseError);
}

TEST_F(FileHandles, EveryOperationOnAProjectWithoutDatabaseIsNotFound) {
    remove_database();
    // "no way" has a space and would be refused as invalid input; NotFound for it shows that the
    // database is looked for before the handle is checked.
    const std::vector<std::pair<const char*, std::function<AppError()>>> calls = {
        {"get", [&] { return failure_of(get_file_handle(id, "a.md")); }},
        {"save", [&] { return failure_of(save_file_handle(id, "a.md", "hero", clock)); }},
        {"save invalid", [&] { return failure_of(save_file_handle(id, "a.md", "no way", clock)); }},
        {"delete", [&] { return failure_of(delete_file_handle(id, "a.md")); }},
        {"validate", [&] { return failure_of(validate_handle_unique(id, "hero", "a.md")); }},
        {"list", [&] { return failure_of(get_all_project_handles(id)); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call().kind(), AppErrorKind::NotFound) << name;
    }
    // SQLite by default creates a missing database when it is opened, so none of the calls may
    // have opened it that way.
    EXPECT_FALSE(std::filesystem::exists(paths::project_db_path(id)));
}

}  // namespace
}  // namespace tolvane::project
