#include "ipc/command_catalogue.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "ipc/type_registry.hpp"

namespace tolvane::ipc {
namespace {

class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_registry = new TypeRegistry;
        s_catalogue = new CommandCatalogue(command_signatures(*s_registry));
    }
    static void TearDownTestSuite() {
        delete s_catalogue;
        delete s_registry;
    }
    static const CommandDescriptor& named(std::string_view name) {
        for (const auto& d : *s_catalogue) {
            if (d.name == name) return d;
        }
        throw std::runtime_error("no command " + std::string(name));
    }
    static inline TypeRegistry* s_registry = nullptr;
    static inline CommandCatalogue* s_catalogue = nullptr;
};

TEST_F(Catalogue, HoldsEveryCommandOnceInItsFixedOrder) {
    ASSERT_EQ(s_catalogue->size(), COMMAND_COUNT);
    EXPECT_EQ(s_catalogue->front().name, "get_platform");
    EXPECT_EQ(s_catalogue->back().name, "shutdown_exit");
    const std::pair<std::size_t, std::string_view> positions[] = {
        {1, "get_install_info"},           {2, "create_project"},
        {22, "import_pdf_to_markdown"},    {23, "save_auth_tokens"},
        {37, "create_conversation"},       {46, "save_tree_state"},
        {125, "generate_asset_reference"}, {126, "upload_asset_reference_image"},
        {151, "format_markdown"},          {183, "download_model_file"},
        {236, "get_writing_stats"},        {239, "export_screenplay_pdf"},
        {252, "shutdown_prepare"},
    };
    for (auto [position, name] : positions) EXPECT_EQ((*s_catalogue)[position].name, name);
    std::set<std::string_view> names;
    for (const auto& d : *s_catalogue) names.insert(d.name);
    EXPECT_EQ(names.size(), COMMAND_COUNT);
}

TEST_F(Catalogue, CountsOfModesArgumentsAndDocumentation) {
    std::size_t sync = 0, no_arguments = 0, undocumented = 0, values = 0;
    for (const auto& d : *s_catalogue) {
        sync += d.is_async ? 0 : 1;
        no_arguments += d.arguments.empty() ? 1 : 0;
        undocumented += d.documentation.empty() ? 1 : 0;
        values += d.form == ResultForm::Value ? 1 : 0;
        if (d.form == ResultForm::Fallible) {
            EXPECT_EQ(d.error, primitive(Primitive::Text)) << d.name;
        }
    }
    EXPECT_EQ(sync, 162u);
    EXPECT_EQ(no_arguments, 59u);
    EXPECT_EQ(undocumented, 95u);
    EXPECT_EQ(values, 7u);
}

TEST_F(Catalogue, SampleOfExactDocumentation) {
    const std::pair<std::string_view, std::string_view> docs[] = {
        {"get_platform",
         " Returns the current platform as a string. Uses compile-time OS detection for 100% "
         "accuracy."},
        {"create_project", " Creates a new project with the given name and user_id"},
        {"read_file_content_for_chat",
         " Reads file content for chat context attachment\n Validates file size (max 1MB) and "
         "checks "
         "if file is text-based"},
        {"memory_snapshot", " Get a snapshot of the current memory state."},
        {"denoise_download", ""},
        {"list_assets", ""},
    };
    for (auto [name, doc] : docs) EXPECT_EQ(named(name).documentation, doc) << name;
}

TEST_F(Catalogue, ArgumentsLeaveInjectedParametersOutAndKeepNullability) {
    const auto& save = named("save_file_with_dual_format");
    ASSERT_EQ(save.arguments.size(), 4u);
    EXPECT_EQ(save.arguments[3].name, "markdown_content");
    EXPECT_TRUE(named("auth_logout").arguments.empty());
    EXPECT_EQ(named("auth_register").arguments.size(), 4u);
    EXPECT_EQ(named("flux_generate_img2img").arguments.size(), 9u);
    EXPECT_EQ(named("update_project").arguments[1].shape, nullable(primitive(Primitive::Text)));
    EXPECT_EQ(named("save_tree_state").arguments[3].shape, nullable(primitive(Primitive::I32)));
    EXPECT_EQ(named("autocomplete_prefix").arguments[1].shape,
              nullable(primitive(Primitive::USize)));
    EXPECT_EQ(named("comfy_workflow_spliceable").form, ResultForm::Value);
    EXPECT_EQ(named("codec_check_models").form, ResultForm::Fallible);
    EXPECT_TRUE(is_unit(named("delete_project").result));
    EXPECT_EQ(named("auth_login").arguments[1].secrecy, Secrecy::Secret);
    EXPECT_EQ(named("test_model_provider").arguments[1].secrecy, Secrecy::Secret);
}

TEST_F(Catalogue, ArgumentKeysAreCamelCase) {
    const std::pair<std::string_view, std::string_view> keys[] = {
        {"project_id", "projectId"}, {"asset_version_id", "assetVersionId"},
        {"r2_path", "r2Path"},       {"top_k", "topK"},
        {"_state", "state"},         {"content", "content"},
    };
    for (auto [name, key] : keys) EXPECT_EQ(argument_key(name), key);
}

TEST_F(Catalogue, NamedTypesRegisterOnceAndEveryReferenceResolves) {
    std::size_t projects = 0;
    for (const auto* definition : s_registry->definitions())
        projects += definition->name == "Project";
    EXPECT_EQ(projects, 1u);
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
    for (const auto* definition : s_registry->definitions()) check(definition->shape);
}

TEST_F(Catalogue, FindsLinesByExactNameWithTheirOwner) {
    ASSERT_NE(find_command("get_tree"), nullptr);
    EXPECT_EQ(find_command("get_tree")->owner, "project store");
    EXPECT_EQ(find_command("list_storyboard_shots")->owner, "storyboard");
    EXPECT_EQ(find_command("Get_tree"), nullptr);
    EXPECT_EQ(find_command("get_tre"), nullptr);
}

}  // namespace
}  // namespace tolvane::ipc
