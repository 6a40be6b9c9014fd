// The object each input slot of an editor-format node gets in its "inputs"
// array: which members appear, link ids written as given, keys sorted.

#include "comfy_workflows/ui_input_slot.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

namespace tolvane::imagegen::comfy {
namespace {

struct Case {
    std::string what;
    UiInputSlot slot;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class InputSlotJson : public ::testing::TestWithParam<Case> {};

TEST_P(InputSlotJson, WritesTheSlotsObject) {
    EXPECT_EQ(input_slot_json(GetParam().slot).dump(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, InputSlotJson,
    ::testing::Values(
        Case{
            "unconnected widget",
            {.link = std::nullopt, .name = "seed", .type = "INT", .widget = true},
            R"({"link":null,"localized_name":"seed","name":"seed","type":"INT","widget":{"name":"seed"}})"},
        // Link 0 is a real link, not an absent one.
        Case{"socket fed by link 0",
             {.link = 0, .name = "model", .type = "MODEL"},
             R"({"link":0,"localized_name":"model","name":"model","type":"MODEL"})"},
        Case{
            "widget converted to a socket",
            {.link = 12, .name = "text", .type = "STRING", .widget = true},
            R"({"link":12,"localized_name":"text","name":"text","type":"STRING","widget":{"name":"text"}})"},
        Case{
            "largest link id",
            {.link = std::numeric_limits<std::uint64_t>::max(), .name = "clip", .type = "CLIP"},
            R"({"link":18446744073709551615,"localized_name":"clip","name":"clip","type":"CLIP"})"},
        Case{"unconnected socket",
             {.name = "vae", .type = "VAE"},
             R"({"link":null,"localized_name":"vae","name":"vae","type":"VAE"})"},
        // The extra slot beside an image-upload widget has no localized name.
        Case{"image upload",
             {.name = "upload", .type = "IMAGEUPLOAD", .widget = true, .upload_widget = true},
             R"({"link":null,"name":"upload","type":"IMAGEUPLOAD","widget":{"name":"upload"}})"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tolvane::imagegen::comfy
