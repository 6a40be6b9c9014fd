#include "app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/command_wrappers.hpp"
#include "dispatch_harness.hpp"
#include "ipc/type_registry.hpp"

namespace tolvane::app {
namespace {

using testing::DispatchHarness;
using testing::Reply;

TEST(Dispatcher, ExactNamesOnly) {
    DispatchHarness harness;
    const char* unknown[] = {"",
                             "get_tre",
                             "Get_tree",
                             "get-tree",
                             "get_tree ",
                             "get_treee",
                             "list_asset_reference_images_for_versionss"};
    for (const char* name : unknown) {
        bool handled = true;
        Reply reply = harness.call(name, "{}", &handled);
        EXPECT_FALSE(handled) << name;
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text, std::string("command ") + name + " not found");
    }
    bool handled = false;
    harness.call("get_tree", "{}", &handled);
    EXPECT_TRUE(handled);
}

TEST(Dispatcher, UnbuiltSubsystemIsRefusedByName) {
    DispatchHarness harness;
    bool handled = false;
    Reply reply = harness.call("knowledge_stats", R"({"projectId":"p"})", &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text,
              "command `knowledge_stats` is not available yet: the chat and knowledge subsystem is "
              "not built");
}

// std::size_t and std::uint64_t are one C++ type here, so a body cannot tell
// "size" from "uint64"; both decode the same numbers.
ipc::Shape same_width(ipc::Shape shape) {
    if (shape.kind == ipc::ShapeKind::Primitive && shape.primitive == ipc::Primitive::USize) {
        shape.primitive = ipc::Primitive::U64;
    }
    for (ipc::Shape& element : shape.elements) element = same_width(std::move(element));
    return shape;
}

TEST(Dispatcher, EveryRouteIsACatalogueCommandWithItsArgumentsAndMode) {
    for (const Route& route : routes()) {
        const ipc::CommandLine* line = ipc::find_command(route.name);
        ASSERT_NE(line, nullptr) << route.name;
        EXPECT_EQ(line->mode, route.mode) << route.name;
        std::vector<std::string_view> decoded;
        for (std::string_view name : route.parameters) {
            if (!is_injected_parameter(name)) decoded.push_back(name);
        }
        ASSERT_EQ(decoded.size(), line->arguments.size()) << route.name;
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i], line->arguments[i].name) << route.name;
        }
        // The body decodes exactly the shapes the catalogue describes.
        ipc::TypeRegistry types;
        ipc::CommandDescriptor descriptor = line->describe(*line, types);
        std::vector<ipc::Shape> shapes = route.argument_shapes(types);
        ASSERT_EQ(shapes.size(), descriptor.arguments.size()) << route.name;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_EQ(same_width(shapes[i]), same_width(descriptor.arguments[i].shape))
                << route.name << " " << decoded[i];
        }
    }
}

TEST(Dispatcher, PrintsCommandsNotRoutedYet) {
    std::size_t missing = 0;
    std::string list;
    for (const ipc::CommandLine& line : ipc::command_lines()) {
        bool routed = false;
        for (const Route& route : routes()) routed = routed || route.name == line.name;
        if (!routed) {
            ++missing;
            list += std::string(line.name) + " (" + std::string(line.owner) + ")\n";
        }
    }
    std::cout << missing << " of " << ipc::COMMAND_COUNT << " commands are not routed yet:\n"
              << list;
    EXPECT_EQ(missing + routes().size(), ipc::COMMAND_COUNT);
}

TEST(Dispatcher, ThrowingBodyStillAnswersOnce) {
    // A required record argument given as a string is the codec's refusal; a
    // body that throws is answered by the wrapper's guard (see wrappers test).
    DispatchHarness harness;
    Reply reply = harness.call("save_project_settings", R"({"input":"x"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.count, 1);
}

}  // namespace
}  // namespace tolvane::app
