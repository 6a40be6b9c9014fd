/*
 * Exercises the metadata row of a document and its typed fields in the project's database. Tests
 * save through the public functions with a clock they move by hand, then read back through the
 * same interface, as JSON text, or by direct SQL where the interface would hide something. The
 * file handle is stored as a field and the chapter data as columns of the metadata row, so several
 * tests check that a change to one part leaves the others intact. The last test removes the
 * database and expects each operation to report it as not found.
 */
#include "project/file_metadata.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "created_project_fixture.hpp"
#include "infra/json/codec.hpp"
#include "project/chapters.hpp"
#include "project/file_handles.hpp"

namespace tolvane::project {
namespace {

using namespace std::chrono_literals;

class FileMetadataStore : public CreatedProjectTest {
protected:
    // An empty result means that the document has no row. A failed call also returns empty but
    // fails the test first; the streamed error text is evaluated only in that case.
    std::optional<FileMetadataWithFields> read(std::string_view path) {
        auto found = get_file_metadata(id, path);
        EXPECT_TRUE(found) << found.error().display();
        return found ? *found : std::nullopt;
    }
    // Stores a String field with neither number nor JSON value. On failure the test is marked as
    // failed and a default field is returned, so the caller can go on.
    MetadataField save_text(std::string_view path, std::string_view name, std::string value) {
        auto saved = save_metadata_field(id, path, name, FieldType::String, std::move(value),
                                         std::nullopt, std::nullopt, clock);
        EXPECT_TRUE(saved) << saved.error().display();
        return saved.value_or(MetadataField{});
    }
    // Takes whichever template the database yields first, since the tests need an existing id and
    // not a particular one. The connection stays in a local variable because the prepared
    // statement works on it.
    std::string some_template_id() {
        auto connection = db();
        auto select = connection.prepare("SELECT id FROM metadata_templates LIMIT 1");
        EXPECT_EQ(select->step(), sqlite::Step::Row);
        return select->column_text(0);
    }
    std::vector<std::string> field_names(std::string_view path) {
        std::vector<std::string> names;
        if (auto found = read(path)) {
            for (const MetadataField& field : found->fields) names.push_back(field.field_name);
        }
        return names;
    }
};

// Tells two states apart: no row reads as null, while a row without fields reads as an object with
// an empty list.
TEST_F(FileMetadataStore, UntouchedDocumentHasNoMetadataAndARowWithoutFieldsHasAnEmptyList) {
    EXPECT_EQ(read("ch1.md"), std::nullopt);
    EXPECT_EQ(json::to_text(read("ch1.md")), "null");

    ASSERT_TRUE(save_file_metadata(id, "ch1.md", std::nullopt, clock));
    const auto found = read("ch1.md");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->fields.empty());
    EXPECT_EQ(
        json::to_text(*found),
        R"({"metadata":{"file_path":"ch1.md","project_id":")" + id +
            R"(","created_at":"2025-03-01T00:00:00+00:00","updated_at":"2025-03-01T00:00:00+00:00"},"fields":[]})");
}

// In bytes 'Z' is 0x5A, '_' is 0x5F and 'a' is 0x61, so the handle lands between the two names
// although it was saved last.
TEST_F(FileMetadataStore, FieldsAreListedInByteOrderOfTheirNamesWithTheHandleAmongThem) {
    save_text("ch1.md", "age", "40");
    save_text("ch1.md", "Zeta", "z");
    ASSERT_TRUE(save_file_handle(id, "ch1.md", "hero", clock));
    EXPECT_EQ(field_names("ch1.md"),
              (std::vector<std::string>{"Zeta", "__system_handle__", "age"}));
}

// Saving a field on an untouched document also creates its metadata row. The row and the field
// must carry the same time, in both created_at and updated_at.
TEST_F(FileMetadataStore, FirstFieldCreatesTheRowWithOneTimestampEverywhere) {
    const MetadataField saved = save_text("ch1.md", "name", "Mara");
    const auto found = read("ch1.md");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->metadata.template_id, std::nullopt);
    EXPECT_EQ(found->metadata.created_at, "2025-03-01T00:00:00+00:00");
    EXPECT_EQ(found->metadata.updated_at, found->metadata.created_at);
    ASSERT_EQ(found->fields.size(), 1u);
    EXPECT_EQ(found->fields[0].created_at, found->metadata.created_at);
    EXPECT_EQ(found->fields[0].updated_at, found->metadata.created_at);
    EXPECT_EQ(saved.id.size(), 36u);
    // The id in the answer is the stored one, so a caller can use it without reading the row back.
    EXPECT_EQ(found->fields[0].id, saved.id);
}

TEST_F(FileMetadataStore, SavingAFieldAgainUpdatesItsRowAndClearsValuesLeftOut) {
    const MetadataField first = save_text("ch1.md", "age", "forty");
    // The clock moves only when told to, which makes the later stamp exact: 1500 ms after 00:00:00
    // prints as 00:00:01.500.
    clock.advance(1500ms);
    // The value kinds are replaced together: this call gives only a number, so the earlier text
    // "forty" must be gone afterwards.
    auto second = save_metadata_field(id, "ch1.md", "age", FieldType::Number, std::nullopt, 40.0,
                                      std::nullopt, clock);
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(second->id, first.id);
    // The returned created_at is 00:00:01.500 while the stored row keeps 00:00:00. Code that needs
    // the true creation time has to read the row.
    EXPECT_EQ(second->created_at, "2025-03-01T00:00:01.500+00:00")
        << "the answer carries this call's time";

    const auto found = read("ch1.md");
    ASSERT_EQ(found->fields.size(), 1u);
    const MetadataField& stored = found->fields[0];
    EXPECT_EQ(stored.id, first.id);
    EXPECT_EQ(stored.field_type, FieldType::Number);
    EXPECT_EQ(stored.value_text, std::nullopt);
    EXPECT_EQ(stored.value_number, 40.0);
    EXPECT_EQ(stored.created_at, "2025-03-01T00:00:00+00:00");
    EXPECT_EQ(stored.updated_at, "2025-03-01T00:00:01.500+00:00");
}

// "age" and "Age" are two fields; a comparison that ignored case would let the second save
// overwrite the first.
TEST_F(FileMetadataStore, NamesCompareWithTheirLetterCase) {
    save_text("ch1.md", "age", "1");
    save_text("ch1.md", "Age", "2");
    EXPECT_EQ(field_names("ch1.md"), (std::vector<std::string>{"Age", "age"}));
}

TEST_F(FileMetadataStore, ValuesAreStoredAsGivenWhateverTheType) {
    // The type is not checked against the kind of value: a Number field accepts the text "old" and
    // keeps it in value_text.
    auto saved = save_metadata_field(id, "ch1.md", "age", FieldType::Number, "old", std::nullopt,
                                     std::nullopt, clock);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(save_metadata_field(id, "ch1.md", "skills", FieldType::List, std::nullopt,
                                    std::nullopt, R"(["@sword","@bow"])", clock));
    ASSERT_TRUE(save_metadata_field(id, "ch1.md", "empty", FieldType::String, std::nullopt,
                                    std::nullopt, std::nullopt, clock));
    const auto found = read("ch1.md");
    ASSERT_EQ(found->fields.size(), 3u);
    const std::string stamps =
        R"(,"created_at":"2025-03-01T00:00:00+00:00","updated_at":"2025-03-01T00:00:00+00:00"})";
    const std::string prefix = R"({"id":")";
    // Fields come back sorted by name, so the indexes 0, 1 and 2 stand for age, empty and skills,
    // not for the order of saving.
    const auto& f = found->fields;
    EXPECT_EQ(
        json::to_text(f[0]),
        prefix + f[0].id + R"(","project_id":")" + id +
            R"(","file_path":"ch1.md","field_name":"age","field_type":"number","value_text":"old")" +
            stamps);
    EXPECT_EQ(json::to_text(f[1]),
              prefix + f[1].id + R"(","project_id":")" + id +
                  R"(","file_path":"ch1.md","field_name":"empty","field_type":"string")" + stamps)
        << "a field without values has none of the three value keys";
    // The list value travels as a string inside the JSON, not as a nested array, which is why its
    // quotes are escaped.
    EXPECT_EQ(
        json::to_text(f[2]),
        prefix + f[2].id + R"(","project_id":")" + id +
            R"(","file_path":"ch1.md","field_name":"skills","field_type":"list","value_json":"[\"@sword\",\"@bow\"]")" +
            stamps);
}

TEST_F(FileMetadataStore, DeletingAbsentThingsSucceedsAndDeletingTheRowTakesTheHandle) {
    // Deleting is idempotent: a path without a row and, below, a field that does not exist both
    // count as success.
    EXPECT_TRUE(delete_file_metadata(id, "never.md"));
    save_text("ch1.md", "age", "1");
    ASSERT_TRUE(save_file_handle(id, "ch1.md", "hero", clock));

    EXPECT_TRUE(delete_metadata_field(id, "ch1.md", "nope"));
    EXPECT_EQ(field_names("ch1.md"), (std::vector<std::string>{"__system_handle__", "age"}));
    ASSERT_TRUE(delete_metadata_field(id, "ch1.md", "age"));
    // The handle can be removed through the ordinary field call, because it is stored under a
    // field name of its own.
    ASSERT_TRUE(delete_metadata_field(id, "ch1.md", std::string(SYSTEM_HANDLE_FIELD)));
    EXPECT_TRUE(read("ch1.md")) << "the row stays without fields";

    // Saves the handle again so that the row has a field for the next delete to take with it.
    ASSERT_TRUE(save_file_handle(id, "ch1.md", "hero", clock));
    ASSERT_TRUE(delete_file_metadata(id, "ch1.md"));
    EXPECT_EQ(read("ch1.md"), std::nullopt);
    EXPECT_EQ(get_file_handle(id, "ch1.md").value(), std::nullopt);
    // Counts in the table itself, because read() answers empty once the row is gone and would not
    // reveal fields left behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM metadata_fields WHERE file_path = 'ch1.md'"), 0);
}

TEST_F(FileMetadataStore, TemplateIdIsLeftOutWhenAbsentAndMustNameATemplate) {
    auto bare = save_file_metadata(id, "ch1.md", std::nullopt, clock);
    ASSERT_TRUE(bare);
    EXPECT_EQ(
        json::to_text(*bare),
        R"({"file_path":"ch1.md","project_id":")" + id +
            R"(","created_at":"2025-03-01T00:00:00+00:00","updated_at":"2025-03-01T00:00:00+00:00"})");

    // An unknown template id is refused by a database error with a general user message. The row
    // saved above must keep its empty template.
    for (const std::string missing : {"no-such-template", ""}) {
        auto refused = save_file_metadata(id, "ch1.md", missing, clock);
        ASSERT_FALSE(refused) << "'" << missing << "'";
        EXPECT_EQ(refused.error().kind(), AppErrorKind::DatabaseError);
        EXPECT_EQ(refused.error().user_message(),
                  "Something went wrong saving your data. Please try again.");
    }
    EXPECT_EQ(read("ch1.md")->metadata.template_id, std::nullopt)
        << "a refused write changes nothing";

    const std::string template_id = some_template_id();
    auto linked = save_file_metadata(id, "ch1.md", template_id, clock);
    ASSERT_TRUE(linked) << linked.error().display();
    EXPECT_EQ(read("ch1.md")->metadata.template_id, template_id);
}

// A save on an existing row sets the template in place: a delete and
// re-insert would cascade away the fields and the handle.
TEST_F(FileMetadataStore, SavingMetadataKeepsFieldsHandleChaptersAndCreationTime) {
    // Hangs a field, a handle, a chapter name and a chapter position on the document before the
    // metadata is saved again.
    save_text("ch1.md", "age", "1");
    ASSERT_TRUE(save_file_handle(id, "ch1.md", "hero", clock));
    ASSERT_TRUE(update_chapter_name(id, "ch1.md", "Opening", clock));
    // Positions count from zero, so ch1.md as the second entry gets chapter_order 1.
    ASSERT_TRUE(reorder_chapters(id, {"other.md", "ch1.md"}, clock));
    clock.advance(2s);

    auto saved = save_file_metadata(id, "ch1.md", some_template_id(), clock);
    ASSERT_TRUE(saved) << saved.error().display();
    // As with fields, the answer carries the time of this call, while the stored row keeps its
    // first created_at.
    EXPECT_EQ(saved->created_at, "2025-03-01T00:00:02+00:00");

    const auto found = read("ch1.md");
    EXPECT_EQ(found->metadata.created_at, "2025-03-01T00:00:00+00:00");
    EXPECT_EQ(found->metadata.updated_at, "2025-03-01T00:00:02+00:00");
    EXPECT_EQ(field_names("ch1.md"), (std::vector<std::string>{"__system_handle__", "age"}));
    EXPECT_EQ(get_file_handle(id, "ch1.md").value(), "hero");
    // The chapter name and position sit in the same row as the template, so a save that rewrote
    // the whole row would lose them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata WHERE file_path = 'ch1.md' AND "
                    "chapter_name = 'Opening' AND chapter_order = 1"),
              1);
}

TEST_F(FileMetadataStore, StoredTypesAreReadInAnyLetterCaseAndOtherWordsFailTheRead) {
    save_text("ch1.md", "a", "x");
    save_text("ch1.md", "b", "y");
    // Writes the word by SQL, because the save function takes a FieldType and offers no way to
    // store another spelling.
    ASSERT_TRUE(
        db().execute("UPDATE metadata_fields SET field_type = 'String' WHERE field_name = 'a'"));
    ASSERT_TRUE(
        db().execute("UPDATE metadata_fields SET field_type = 'LIST' WHERE field_name = 'b'"));
    const auto found = read("ch1.md");
    ASSERT_EQ(found->fields.size(), 2u);
    EXPECT_EQ(found->fields[0].field_type, FieldType::String);
    EXPECT_EQ(found->fields[1].field_type, FieldType::List);

    ASSERT_TRUE(
        db().execute("UPDATE metadata_fields SET field_type = 'text' WHERE field_name = 'b'"));
    // Calls the function directly, since read() would mark the expected failure as a test failure.
    // One unknown word fails the whole read, although field "a" still has a valid type.
    auto failed = get_file_metadata(id, "ch1.md");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "Database error: Invalid column type Text at index: 4, name: field_type");
}

TEST_F(FileMetadataStore, QuotesAndWildcardsInPathsAndNamesAreJustText) {
    // The quote would end a string literal if the path were pasted into the SQL text, and '%' and
    // '_' would act as wildcards under LIKE. The final count of 2 shows that both rows survive.
    const std::string path = "it's 100%_done'); DELETE FROM file_metadata; --.md";
    save_text("other.md", "x", "1");
    save_text(path, "it's", "o'clock");
    EXPECT_EQ(field_names(path), std::vector<std::string>{"it's"});
    EXPECT_EQ(read(path)->fields[0].value_text, "o'clock");
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata"), 2);
}

// Stricter than the read of stored types, which accepts "String" and "LIST": a type that arrives
// as JSON must be in lower case.
TEST_F(FileMetadataStore, FieldTypeArgumentsAreTheLowerCaseWordsOnly) {
    EXPECT_EQ(json::from_text<FieldType>(R"("list")").value(), FieldType::List);
    EXPECT_FALSE(json::from_text<FieldType>(R"("String")"));
}

TEST_F(FileMetadataStore, EveryOperationOnAProjectWithoutDatabaseIsNotFoundAndCreatesNothing) {
    remove_database();
    // failure_of turns results of different types into a plain AppError, so that all the calls fit
    // into one table.
    const std::vector<std::pair<const char*, std::function<AppError()>>> calls = {
        {"get", [&] { return failure_of(get_file_metadata(id, "a.md")); }},
        {"save", [&] { return failure_of(save_file_metadata(id, "a.md", std::nullopt, clock)); }},
        {"field",
         [&] {
             return failure_of(save_metadata_field(id, "a.md", "n", FieldType::String, "v",
                                                   std::nullopt, std::nullopt, clock));
         }},
        {"delete", [&] { return failure_of(delete_file_metadata(id, "a.md")); }},
        {"delete field", [&] { return failure_of(delete_metadata_field(id, "a.md", "n")); }},
    };
    for (const auto& [name, call] : calls) {
        const AppError error = call();
        EXPECT_EQ(error.kind(), AppErrorKind::NotFound) << name << ": " << error.display();
        EXPECT_EQ(error.user_message(), "The requested item could not be found.") << name;
    }
    // SQLite creates a missing file by default when it opens a database, so a failed call could
    // otherwise leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(paths::project_db_path(id)));
}

}  // namespace
}  // namespace tolvane::project
