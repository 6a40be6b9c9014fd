/*
 * Checks how a project's metadata templates and their fields are seeded, ordered, read, deleted
 * and written as JSON, against the database of a created project. The fixture's helpers unwrap a
 * call's result, record a failure and hand back an empty value, while tests of refused calls use
 * the store functions directly and look at the error. Listing is not a pure read: it seeds the
 * default templates when the project has none, so the order of deletes and listings matters. Where
 * a test needs rows the store's own calls would not write, it changes them with SQL.
 */
#include "project/metadata_templates.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "created_project_fixture.hpp"
#include "infra/json/codec.hpp"
#include "project/file_metadata.hpp"

namespace tolvane::project {
namespace {

class MetadataTemplates : public CreatedProjectTest {
protected:
    std::vector<MetadataTemplate> list() {
        auto templates = get_templates(id);
        // The helpers use EXPECT because ASSERT returns without a value and so cannot stand in a
        // function that returns one. The error is only read when the check fails, so a good result
        // is never asked for one.
        EXPECT_TRUE(templates) << templates.error().display();
        return templates.value_or(std::vector<MetadataTemplate>{});
    }
    // Lists afresh on each call, so it can itself seed a project that has no templates left.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const MetadataTemplate& entry : list()) out.push_back(entry.name);
        return out;
    }
    TemplateWithFields with_fields(std::string_view template_id) {
        auto found = get_template_with_fields(id, template_id);
        EXPECT_TRUE(found) << found.error().display();
        return found.value_or(TemplateWithFields{});
    }
    std::string make(std::string_view name) {
        auto created = create_template(id, name, std::nullopt, clock);
        EXPECT_TRUE(created) << created.error().display();
        return created ? created->id : std::string{};
    }
    // Without an order the store picks the position; a given one is passed on unchanged.
    TemplateField add(const std::string& template_id, std::string_view name,
                      std::optional<std::int32_t> order = std::nullopt) {
        auto added = add_template_field(id, template_id, name, FieldType::String, std::nullopt,
                                        order, clock);
        EXPECT_TRUE(added) << added.error().display();
        return added.value_or(TemplateField{});
    }
    std::vector<std::string> field_names(const std::string& template_id) {
        std::vector<std::string> out;
        for (const TemplateField& field : with_fields(template_id).fields)
            out.push_back(field.field_name);
        return out;
    }
};

TEST_F(MetadataTemplates, NewProjectHasTheFourDefaultsByName) {
    const auto templates = list();
    // Stops here unless the four names are in this order, since the checks below pair templates
    // with their fields by index.
    ASSERT_EQ(names(), (std::vector<std::string>{"Character", "Event", "Item", "Location"}));
    const std::vector<std::vector<std::string>> expected_fields = {
        {"name", "age", "skills", "items", "description"},
        {"name", "date", "participants", "description"},
        {"name", "type", "quantity", "description"},
        {"name", "type", "connected_to", "description"}};
    for (std::size_t i = 0; i < templates.size(); ++i) {
        EXPECT_EQ(field_names(templates[i].id), expected_fields[i]) << templates[i].name;
    }
    // Index 2 is Item among the templates and quantity among its fields, which is also the
    // sort_order 2 expected in the text below.
    const TemplateField quantity = with_fields(templates[2].id).fields[2];
    EXPECT_EQ(quantity.field_type, FieldType::Number);
    EXPECT_EQ(quantity.default_value, "1");
    EXPECT_NE(json::to_text(quantity).find(R"("default_value":"1","sort_order":2,)"),
              std::string::npos)
        << "the default is text, the order an integer";
}

TEST_F(MetadataTemplates, AProjectThatLostEveryTemplateIsSeededAgainButNotOneThatKeptOne) {
    const auto first = list();
    // The deletes leave nothing behind, and it is the next listing that seeds the four again under
    // new ids.
    for (const MetadataTemplate& entry : first) ASSERT_TRUE(delete_template(id, entry.id));
    const auto second = list();
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(second[0].id, first[0].id) << "new ids";

    // Starts at 1 to keep Character; with one template left, the listing must not bring back the
    // other three.
    for (std::size_t i = 1; i < second.size(); ++i) ASSERT_TRUE(delete_template(id, second[i].id));
    EXPECT_EQ(names(), std::vector<std::string>{"Character"});
}

TEST_F(MetadataTemplates, ListingWithoutDatabaseIsNotFoundAndCreatesNothing) {
    remove_database();
    // The calls return different result types, so each is wrapped to give just its error and fit
    // one table.
    const std::vector<std::pair<const char*, std::function<AppError()>>> calls = {
        {"list", [&] { return failure_of(get_templates(id)); }},
        {"create", [&] { return failure_of(create_template(id, "X", std::nullopt, clock)); }},
        {"delete", [&] { return failure_of(delete_template(id, "t")); }},
        {"add field",
         [&] {
             return failure_of(add_template_field(id, "t", "f", FieldType::List, std::nullopt,
                                                  std::nullopt, clock));
         }},
        {"get", [&] { return failure_of(get_template_with_fields(id, "t")); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(app_error_to_ipc(call()), "The requested item could not be found.") << name;
    }
    // Opening a database in a mode that creates missing files would leave one here, even if the
    // call then failed.
    EXPECT_FALSE(std::filesystem::exists(paths::project_db_path(id)));
}

TEST_F(MetadataTemplates, FieldsWithoutOrderGoAfterTheLastOneAndGivenOrdersAreKept) {
    const std::string template_id = make("Ship");
    EXPECT_EQ(add(template_id, "first").sort_order, 0);
    add(template_id, "second", 1);
    add(template_id, "far", 5);
    // A field without an order gets the highest one plus one: 0 in an empty template, and 5 + 1 =
    // 6 here, although 2 to 4 are free.
    EXPECT_EQ(add(template_id, "next").sort_order, 6) << "gaps are not closed";
    EXPECT_EQ(add(template_id, "early", -3).sort_order, -3);
    EXPECT_EQ(field_names(template_id),
              (std::vector<std::string>{"early", "first", "second", "far", "next"}));
}

TEST_F(MetadataTemplates, EqualOrdersAreListedByNameInByteOrder) {
    const std::string template_id = make("Ship");
    add(template_id, "alpha", 0);
    add(template_id, "Zeta", 0);
    // Capital Z (0x5A) sorts before small a (0x61), so Zeta comes first though it was added
    // second; ignoring case would reverse them.
    EXPECT_EQ(field_names(template_id), (std::vector<std::string>{"Zeta", "alpha"}));
}

TEST_F(MetadataTemplates, FieldsNeedAnExistingTemplateOfAnyProject) {
    auto refused = add_template_field(id, "no-such-template", "f", FieldType::String, std::nullopt,
                                      std::nullopt, clock);
    ASSERT_FALSE(refused);
    EXPECT_EQ(app_error_to_ipc(refused.error()),
              "Something went wrong saving your data. Please try again.");

    ASSERT_TRUE(db().execute(
        "INSERT INTO metadata_templates (id, project_id, name, created_at, updated_at) VALUES "
        "('foreign', 'other-project', 'Theirs', 't', 't')"));
    // Adding a field asks only that the template exists in this database, not that it belongs to
    // the project.
    EXPECT_TRUE(add_template_field(id, "foreign", "f", FieldType::String, std::nullopt,
                                   std::nullopt, clock));
    EXPECT_EQ(failure_of(get_template_with_fields(id, "foreign")).display(),
              "Database error: Query returned no rows")
        << "reading matches the project too";
    EXPECT_EQ(failure_of(get_template_with_fields(id, "no-such-template")).kind(),
              AppErrorKind::DatabaseError);
}

TEST_F(MetadataTemplates, StoredTypesReadInAnyLetterCaseAndOtherWordsFail) {
    const std::string template_id = make("Ship");
    add(template_id, "a", 0);
    add(template_id, "b", 1);
    // Set by SQL because add_template_field takes a FieldType and so cannot be given odd
    // spellings.
    ASSERT_TRUE(
        db().execute("UPDATE template_fields SET field_type = 'String' WHERE field_name = 'a'"));
    ASSERT_TRUE(
        db().execute("UPDATE template_fields SET field_type = 'LIST' WHERE field_name = 'b'"));
    const auto fields = with_fields(template_id).fields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].field_type, FieldType::String);
    EXPECT_EQ(fields[1].field_type, FieldType::List);

    ASSERT_TRUE(
        db().execute("UPDATE template_fields SET field_type = 'text' WHERE field_name = 'b'"));
    // One unknown word fails the whole read, not just its field. The index counts the query's
    // columns from zero, so reordering them changes this message.
    EXPECT_EQ(failure_of(get_template_with_fields(id, template_id)).display(),
              "Database error: Invalid column type Text at index: 3, name: field_type");
}

TEST_F(MetadataTemplates, DeletingAnAbsentTemplateSucceedsAndChangesNothing) {
    const auto before = list();
    ASSERT_TRUE(delete_template(id, "no-such-template"));
    EXPECT_EQ(list().size(), before.size());
}

TEST_F(MetadataTemplates, DocumentsOfADeletedTemplateKeepTheirValuesWithoutTheLink) {
    const std::string template_id = make("Ship");
    add(template_id, "crew");
    ASSERT_TRUE(save_file_metadata(id, "ship.md", template_id, clock));
    ASSERT_TRUE(save_metadata_field(id, "ship.md", "crew", FieldType::Number, std::nullopt, 12.0,
                                    std::nullopt, clock));
    ASSERT_TRUE(delete_template(id, template_id));

    // The result holds an optional, empty when the document has no metadata, hence the second
    // check before it is used.
    const auto metadata = get_file_metadata(id, "ship.md").value();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->metadata.template_id, std::nullopt);
    ASSERT_EQ(metadata->fields.size(), 1u);
    EXPECT_EQ(metadata->fields[0].value_number, 12.0);
    // The template's own field rows are gone, while the document's crew value of 12 above has
    // outlived them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM template_fields WHERE template_id = ?1", template_id), 0);
}

TEST_F(MetadataTemplates, AbsentDescriptionAndDefaultAreLeftOutOfTheJson) {
    auto created = create_template(id, "", std::nullopt, clock);
    ASSERT_TRUE(created);
    // An empty name is accepted and still written, whereas the absent description has no key. The
    // ids are new on each run and are spliced in; the times come from the test's clock.
    EXPECT_EQ(
        json::to_text(*created),
        R"({"id":")" + created->id + R"(","project_id":")" + id +
            R"(","name":"","created_at":"2025-03-01T00:00:00+00:00","updated_at":"2025-03-01T00:00:00+00:00"})");
    const TemplateField field = add(created->id, "f");
    const auto both = with_fields(created->id);
    EXPECT_EQ(
        json::to_text(both),
        R"({"template":)" + json::to_text(*created) + R"(,"fields":[{"id":")" + field.id +
            R"(","template_id":")" + created->id +
            R"(","field_name":"f","field_type":"string","sort_order":0,"created_at":"2025-03-01T00:00:00+00:00"}]})");
}

}  // namespace
}  // namespace tolvane::project
