// Properties of the whole catalogue as the application assembles it from the
// module tables.

#include "app/command_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "command/type_registry.hpp"
#include "ipc/command_catalogue.hpp"

namespace tolvane::app {
namespace {

using command::CommandDescriptor;
using command::Primitive;
using command::Shape;
using command::ShapeKind;

// Accepts "save_file2"; rejects "_save", "save_", "save__file" and "saveFile". The first character
// is known to be a letter before the loop, so looking back at i - 1 never leaves the string.
bool is_snake_case(std::string_view name) {
    if (name.empty() || name.front() < 'a' || name.front() > 'z' || name.back() == '_') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool lower_or_digit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!lower_or_digit && !(c == '_' && name[i - 1] != '_')) return false;
    }
    return true;
}

// Accepts "projectId" and rejects "project_id" and "ProjectId". A single lower-case word passes
// too.
bool is_camel_case_key(std::string_view key) {
    if (key.empty() || key.front() < 'a' || key.front() > 'z') return false;
    for (char c : key) {
        const bool alphanumeric =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

// Describes the commands once for the whole suite, which also fills the type registry. The tests
// only read both objects, so sharing them does not make one test depend on another.
class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registry = new command::TypeRegistry;
        s_catalogue = new ipc::CommandCatalogue(all_commands().describe(*s_registry));
    }
    // Reverse order of creation: the catalogue was described with the registry, so it goes first.
    static void TearDownTestSuite() {
        delete s_catalogue;
        delete s_registry;
    }
    // Throws for an unknown name, which GoogleTest reports as a failure of the calling test, so a
    // renamed command shows up by name and no empty descriptor is compared.
    static const CommandDescriptor& named(std::string_view name) {
        for (const auto& d : *s_catalogue) {
            if (d.name == name) return d;
        }
        throw std::runtime_error("no command " + std::string(name));
    }
    static inline command::TypeRegistry* s_registry = nullptr;
    static inline ipc::CommandCatalogue* s_catalogue = nullptr;
};

TEST_F(Catalogue, TheTablesMergeWithDensePositionsAndUniqueNames) {
    // Merges the tables afresh and compares the names position by position with the shared
    // catalogue. The size check is an assertion because the loop indexes both lists with the same
    // i.
    auto merged = ipc::CommandTable::merge(command_tables());
    ASSERT_TRUE(merged) << merged.error();
    ASSERT_FALSE(merged->in_order().empty());
    ASSERT_EQ(s_catalogue->size(), merged->in_order().size());
    for (std::size_t i = 0; i < s_catalogue->size(); ++i) {
        EXPECT_EQ((*s_catalogue)[i].name, merged->in_order()[i]->name) << i;
    }
}

TEST_F(Catalogue, NamesAreSnakeCaseAndArgumentsTravelUnderDistinctCamelCaseKeys) {
    for (const auto& d : *s_catalogue) {
        EXPECT_TRUE(is_snake_case(d.name)) << d.name;
        // A new set for each command: two commands may use the same key, but one command may not
        // use it twice. The insert reports false for a key already present.
        std::set<std::string> keys;
        for (const auto& a : d.arguments) {
            EXPECT_TRUE(is_snake_case(a.name)) << d.name << " " << a.name;
            const std::string key = command::argument_key(a.name);
            EXPECT_TRUE(is_camel_case_key(key)) << d.name << " " << key;
            EXPECT_TRUE(keys.insert(key).second) << d.name << " repeats " << key;
        }
    }
}

// The bindings write each documentation line after " *", so a line without
// its leading blank would run into the comment's star.
TEST_F(Catalogue, EveryDocumentationLineKeepsItsLeadingBlank) {
    for (const auto& d : *s_catalogue) {
        if (d.documentation.empty()) continue;
        std::string_view rest = d.documentation;
        // Takes one line per round. For " a\n b" it checks " a", drops three characters and checks
        // " b". Text ending in a line break leaves an empty last line, which fails as well.
        for (;;) {
            EXPECT_TRUE(rest.starts_with(' ')) << d.name << ": " << rest;
            const std::size_t end = rest.find('\n');
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
}

TEST_F(Catalogue, FallibleCommandsFailWithText) {
    for (const auto& d : *s_catalogue) {
        // Commands of any other result form are skipped, as their error shape is not looked at
        // here.
        if (d.form == command::ResultForm::Fallible) {
            EXPECT_EQ(d.error, command::primitive(Primitive::Text)) << d.name;
        }
    }
}

TEST_F(Catalogue, NamedTypesRegisterOnceAndEveryReferenceResolves) {
    // Adds one for each definition with that name, so both a missing and a doubled registration
    // fail.
    std::size_t projects = 0;
    for (const auto* definition : s_registry->definitions())
        projects += definition->name == "Project";
    EXPECT_EQ(projects, 1u);
    // Visits a shape and everything nested in it: elements, fields and the fields of each variant.
    // It looks a reference up without stepping into its target, so types that refer to themselves
    // cannot make it recurse for ever. It is a std::function because the lambda has to call itself
    // by name.
    std::function<void(const Shape&)> check = [&](const Shape& shape) {
        if (shape.kind == ShapeKind::Reference) {
            EXPECT_NE(s_registry->find(shape.target), nullptr) << shape.target.name;
        }
        for (const auto& e : shape.elements) check(e);
        for (const auto& f : shape.fields) check(f.shape);
        for (const auto& v : shape.variants) {
            for (const auto& f : v.fields) check(f.shape);
        }
    };
    for (const auto& d : *s_catalogue) {
        check(d.result);
        for (const auto& a : d.arguments) check(a.shape);
    }
    // The bodies of the registered types are checked here, since the walk above stops at
    // references to them.
    for (const auto* definition : s_registry->definitions()) check(definition->shape);
}

TEST_F(Catalogue, ArgumentsLeaveInjectedParametersOutAndKeepNullability) {
    const auto& save = named("save_file_with_dual_format");
    // An assertion, because the next line reads index 3. The counts in this test cover just the
    // arguments a caller sends, so they change when a command's visible parameters do.
    ASSERT_EQ(save.arguments.size(), 4u);
    EXPECT_EQ(save.arguments[3].name, "markdown_content");
    EXPECT_TRUE(named("get_writing_stats").arguments.empty());
    EXPECT_TRUE(named("auth_logout").arguments.empty());
    EXPECT_EQ(named("auth_register").arguments.size(), 4u);
    EXPECT_EQ(named("flux_generate_img2img").arguments.size(), 9u);
    // Compares the full shape, so an optional parameter that lost its nullable wrapper would fail
    // even with the right inner type.
    EXPECT_EQ(named("update_project").arguments[1].shape,
              command::nullable(command::primitive(Primitive::Text)));
    EXPECT_EQ(named("save_tree_state").arguments[3].shape,
              command::nullable(command::primitive(Primitive::I32)));
    EXPECT_EQ(named("autocomplete_prefix").arguments[1].shape,
              command::nullable(command::primitive(Primitive::USize)));
    EXPECT_EQ(named("comfy_workflow_spliceable").form, command::ResultForm::Value);
    EXPECT_EQ(named("codec_check_models").form, command::ResultForm::Fallible);
    EXPECT_TRUE(command::is_unit(named("delete_project").result));
    // The argument at index 1 must carry the secret mark in both commands; moving it to another
    // position breaks these checks.
    EXPECT_EQ(named("auth_login").arguments[1].secrecy, command::Secrecy::Secret);
    EXPECT_EQ(named("test_model_provider").arguments[1].secrecy, command::Secrecy::Secret);
}

TEST(CommandTables, EveryOneOfTheCatalogueCommandsHasABody) {
    // An exact count, to be updated whenever a command is added or removed. It catches a module
    // table dropped from the assembly, which the loop below could not notice.
    ASSERT_EQ(all_commands().in_order().size(), 256u);
    for (const command::Command* command : all_commands().in_order()) {
        // Naming the command in the message tells which entry lacks its function, and the loop
        // goes on to report the rest.
        EXPECT_NE(command->wrapper, nullptr) << command->name;
        EXPECT_NE(command->describe, nullptr) << command->name;
    }
}

}  // namespace
}  // namespace tolvane::app
