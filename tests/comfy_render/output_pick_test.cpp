// Choosing the file to download from a finished prompt's outputs, and
// telling a clip from a still.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_render/output_pick.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using Strings = std::vector<std::string>;

HistoryOutputs outputs_of(const std::string& json_text) {
    // Parsing throws on malformed text, so a typo in a case ends that test with an exception
    // instead of passing for an empty map.
    return read_history_outputs(nlohmann::json::parse(json_text));
}

// The JSON library iterates object keys in byte order, which would put +3, +7 and 10 ahead of 2,
// so the expected list cannot come from plain iteration. +7 and 7 are equal in value and fall back
// to text, where the plus sign sorts first. The long id is 2^64, one more than an unsigned 64-bit
// number holds, and it must still land after 10 and before save.
TEST(OutputNodeOrder, NumbersFirstByValueThenTheRestByText) {
    EXPECT_EQ(
        output_node_order(outputs_of(
            R"({"10":{},"9":{},"2":{},"save":{},"+3":{},"18446744073709551616":{},"7":{},"+7":{}})")),
        (Strings{"2", "+3", "+7", "7", "9", "10", "18446744073709551616", "save"}));
}

struct PickCase {
    std::string what;
    std::string outputs;
    std::optional<std::string> tagged;
    std::string expected;  // the file name, or the start of the error
};

void PrintTo(const PickCase& c, std::ostream* out) {
    *out << c.what;
}

class PickOutputFile : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickOutputFile, TakesTheTaggedNodeOrTheFirstNodeInOrder) {
    const auto picked = pick_output_file(outputs_of(GetParam().outputs), GetParam().tagged);
    // The result picks the branch, not the case: an unexpected success compares a file name with
    // an error text and fails, and an unexpected error fails the prefix check in the same way.
    if (picked) {
        EXPECT_EQ(picked->filename, GetParam().expected);
    } else {
        EXPECT_TRUE(picked.error().starts_with(GetParam().expected)) << picked.error();
    }
}

// In the first case the order is 8, 9, 10, save. Node 8 has no list and node 9 an empty one, so
// t.png from node 10 is taken before s.png.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PickOutputFile,
    ::testing::Values(
        PickCase{
            "numeric order, empty lists skipped",
            R"({"save":{"images":[{"filename":"s.png"}]},"10":{"images":[{"filename":"t.png"}]},)"
            R"("9":{"images":[]},"8":{}})",
            std::nullopt, "t.png"},
        PickCase{"the tagged node wins over an earlier one",
                 R"({"2":{"images":[{"filename":"a.png"}]},"7":{"images":[{"filename":"b.png"},)"
                 R"({"filename":"c.png"}]}})",
                 "7", "b.png"},
        PickCase{"a tagged node that saved nothing names itself",
                 R"({"2":{"images":[{"filename":"a.png"}]},"7":{"images":[]}})", "7",
                 "The tol:output node (id 7) produced no output file. Check that it is a "
                 "SaveImage (or SaveVideo) node wired to your graph's final image."},
        PickCase{"a tagged node missing from the map", R"({"2":{"images":[{"filename":"a.png"}]}})",
                 "12", "The tol:output node (id 12) produced no output file."},
        PickCase{"nothing saved", "{}", std::nullopt,
                 "ComfyUI finished but saved no output file. Make sure the workflow has a "
                 "SaveImage node — or a SaveVideo, for a clip (PreviewImage output is temporary "
                 "and cannot be downloaded)."}));

struct AnimatedCase {
    std::string animated;        // the node's list, or "" for none
    std::vector<bool> expected;  // per file of three
};

class IsAnimatedOutput : public ::testing::TestWithParam<AnimatedCase> {};

TEST_P(IsAnimatedOutput, ReadsTheFlagAtTheFilesPosition) {
    const std::string list =
        GetParam().animated.empty() ? "" : R"(,"animated":)" + GetParam().animated;
    // An empty `animated` text leaves the key out of the node altogether, which is a different
    // input from an empty list.
    const HistoryOutputs outputs = outputs_of(
        R"({"5":{"images":[{"filename":"a"},{"filename":"b"},{"filename":"c"}])" + list + "}}");
    std::vector<bool> animated;
    for (const std::string name : {"a", "b", "c"}) {
        animated.push_back(is_animated_output(outputs, HistoryImage{name, "", ""}));
    }
    EXPECT_EQ(animated, GetParam().expected);
    // The same name in another subfolder is another file.
    EXPECT_FALSE(is_animated_output(outputs, HistoryImage{"a", "elsewhere", ""}));
}

// A list shorter than the three files still has to answer for the rest: [false,true] gives true
// for the third file and [false] gives false, as the last flag given would.
INSTANTIATE_TEST_SUITE_P(Flags, IsAnimatedOutput,
                         ::testing::Values(AnimatedCase{"[true]", {true, true, true}},
                                           AnimatedCase{"[false,true]", {false, true, true}},
                                           AnimatedCase{"[false]", {false, false, false}},
                                           AnimatedCase{"[true,false,false]", {true, false, false}},
                                           AnimatedCase{"", {false, false, false}}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
