// Node-role tags: the title grammar, the slot list of a render's references,
// the slot ordering key and the prune rule of video renders.

#include "comfy_workflows/tags.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane::imagegen::comfy {
namespace {

// Covers the tags that give workflow nodes their roles, from the node title to the choice of slot
// nodes to remove. parse_title_tag reads a title and node_role_tag takes it from a node;
// ref_slots_for_roles turns the roles of a render into slot names, which slot_key puts in order.
// unfilled_slot_node joins both sides by comparing a node's tag with the frames and slots a render
// fills. Titles, roles and slot keys are tested as plain values, and a small graph is used for the
// last step.
struct TitleCase {
    std::string title;
    std::optional<NodeRoleTag> expected;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << '"' << c.title << '"';
}

class TitleTag : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleTag, ParsesTheTitle) {
    EXPECT_EQ(parse_title_tag(GetParam().title), GetParam().expected);
}

// A title with the prefix but no known role is kept as Unknown with its full trimmed text, so "
// tol: " comes back as "tol:".
NodeRoleTag unknown(std::string title) {
    return {TagRole::Unknown, std::move(title)};
}

// There are three outcomes: a known role, Unknown for a title that has the prefix but breaks the
// grammar, and no tag for a title without the prefix. Case matters on both sides of the colon, so
// "TOL:positive" is no tag while "tol:Positive" is an Unknown one. Blanks are trimmed at the ends
// alone, including Unicode ones such as the no-break space, and one after the colon spoils the
// role.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTag,
    ::testing::Values(TitleCase{"tol:positive", NodeRoleTag{TagRole::Positive, ""}},
                      TitleCase{"  tol:positive\n", NodeRoleTag{TagRole::Positive, ""}},
                      TitleCase{"\u00A0tol:positive\u00A0", NodeRoleTag{TagRole::Positive, ""}},
                      TitleCase{"\u3000tol:negative\u2029", NodeRoleTag{TagRole::Negative, ""}},
                      TitleCase{"tol:params", NodeRoleTag{TagRole::Params, ""}},
                      TitleCase{"tol:turbo", NodeRoleTag{TagRole::Turbo, ""}},
                      TitleCase{"tol:output", NodeRoleTag{TagRole::Output, ""}},
                      TitleCase{"tol:ref:subject", NodeRoleTag{TagRole::Ref, "subject"}},
                      TitleCase{"tol:ref:location", NodeRoleTag{TagRole::Ref, "location"}},
                      TitleCase{"tol:ref:item:1", NodeRoleTag{TagRole::Ref, "item:1"}},
                      TitleCase{"tol:ref:item:9", NodeRoleTag{TagRole::Ref, "item:9"}},
                      TitleCase{"tol:frame:first", NodeRoleTag{TagRole::Frame, "first"}},
                      TitleCase{"tol:frame:last", NodeRoleTag{TagRole::Frame, "last"}},
                      // Numbers that would alias a real slot, or lie outside 1 to 9.
                      TitleCase{"tol:ref:item:0", unknown("tol:ref:item:0")},
                      TitleCase{"tol:ref:item:10", unknown("tol:ref:item:10")},
                      TitleCase{"tol:ref:item:03", unknown("tol:ref:item:03")},
                      TitleCase{"tol:ref:item:+3", unknown("tol:ref:item:+3")},
                      TitleCase{"tol:ref:item:-1", unknown("tol:ref:item:-1")},
                      TitleCase{"tol:ref:item:", unknown("tol:ref:item:")},
                      TitleCase{"tol:ref:", unknown("tol:ref:")},
                      TitleCase{"tol:frame:middle", unknown("tol:frame:middle")},
                      TitleCase{"tol:frame:", unknown("tol:frame:")},
                      TitleCase{" tol: ", unknown("tol:")},
                      TitleCase{"tol: positive", unknown("tol: positive")},
                      TitleCase{"tol:Positive", unknown("tol:Positive")},
                      TitleCase{"tol:ref:Subject", unknown("tol:ref:Subject")},
                      TitleCase{"tol:params2", unknown("tol:params2")},
                      TitleCase{"TOL:positive", std::nullopt},
                      TitleCase{"Tol:positive", std::nullopt}, TitleCase{"tol", std::nullopt},
                      TitleCase{"to:", std::nullopt}, TitleCase{"", std::nullopt},
                      TitleCase{"KSampler", std::nullopt}));

TEST(NodeTitle, OnlyAStringUnderAMetaObjectIsATitle) {
    EXPECT_EQ(node_role_tag(nlohmann::json::parse(R"({"_meta":{"title":"tol:params"}})")),
              (NodeRoleTag{TagRole::Params, ""}));
    // A wrong type at any level, even an array in place of the node, means no tag and must not
    // throw.
    for (const char* node : {R"({"_meta":{"title":5}})", R"({"class_type":"KSampler"})",
                             R"({"_meta":"tol:params"})", R"({"_meta":{}})", "[]"}) {
        EXPECT_EQ(node_role_tag(nlohmann::json::parse(node)), std::nullopt) << node;
    }
}

struct RolesCase {
    std::vector<std::string> roles;
    // The number in a SlotReference is the index into roles, which leads from a slot back to its
    // reference.
    std::vector<SlotReference> expected;
};

class SlotsForRoles : public ::testing::TestWithParam<RolesCase> {};

TEST_P(SlotsForRoles, NumbersItemsAndKeepsTheFirstOfEachSlot) {
    EXPECT_EQ(ref_slots_for_roles(GetParam().roles), GetParam().expected);
}

// Take subject, item, location, subject, item: the second subject is dropped because its slot is
// taken, yet it still uses up index 3, so item:2 points to index 4. Items never collide, since
// each gets a new number. Role names are compared exactly, so "Subject" is an item, and so is an
// empty role.
INSTANTIATE_TEST_SUITE_P(
    Roles, SlotsForRoles,
    ::testing::Values(RolesCase{{}, {}}, RolesCase{{"location", "location"}, {{"location", 0}}},
                      RolesCase{{"subject", "Subject"}, {{"subject", 0}, {"item:1", 1}}},
                      RolesCase{{"subject", "item", "location", "subject", "item"},
                                {{"subject", 0}, {"item:1", 1}, {"location", 2}, {"item:2", 4}}},
                      // No upper limit: the tenth item role still gets a slot name.
                      RolesCase{{"a", "b", "c", "d", "e", "f", "g", "h", "i", ""},
                                {{"item:1", 0},
                                 {"item:2", 1},
                                 {"item:3", 2},
                                 {"item:4", 3},
                                 {"item:5", 4},
                                 {"item:6", 5},
                                 {"item:7", 6},
                                 {"item:8", 7},
                                 {"item:9", 8},
                                 {"item:10", 9}}}));

TEST(SlotKey, OrdersSubjectLocationThenItemsByNumber) {
    EXPECT_EQ(slot_key("subject"), 0u);
    EXPECT_EQ(slot_key("location"), 1u);
    EXPECT_LT(*slot_key("location"), *slot_key("item:1"));
    // As text "item:10" would sort before "item:2"; the key compares the numbers.
    EXPECT_LT(*slot_key("item:2"), *slot_key("item:10"));
    // The key reads numbers more loosely than the title grammar, which turns "tol:ref:item:+3"
    // into an Unknown tag.
    EXPECT_EQ(slot_key("item:+3"), slot_key("item:3"));
    // The item number is shifted by 2 to leave room for subject and location: 4294967295 + 2 =
    // 4294967297. That no longer fits in 32 bits, so the key has to be 64 bits wide.
    EXPECT_EQ(slot_key("item:4294967295"), std::uint64_t{4294967297});
    // The second entry is one above the largest 32-bit number and is refused, not wrapped. A frame
    // name such as "first" has no place in the order of reference slots.
    for (const char* refused :
         {"item:", "item:4294967296", "item:-1", "item:++1", "item:1x", "Subject", "first"}) {
        EXPECT_EQ(slot_key(refused), std::nullopt) << refused;
    }
}

TEST(JoinNodeIds, JoinsWithCommaAndBlank) {
    EXPECT_EQ(join_node_ids(std::vector<std::string>{"3", "12"}), "3, 12");
    EXPECT_EQ(join_node_ids(std::vector<std::string>{"7"}), "7");
    EXPECT_EQ(join_node_ids(std::vector<std::string>{}), "");
}

TEST(UnfilledSlotNode, SelectsOnlySlotNodesTheRenderDoesNotFill) {
    // Nodes 5, 6 and 7 must never be selected: one has a role that is not a slot, one has the
    // malformed number 01 and so an Unknown tag, and one has no title.
    const auto graph = nlohmann::json::parse(R"({
        "1": {"class_type": "LoadImage", "_meta": {"title": "tol:frame:first"}},
        "2": {"class_type": "LoadImage", "_meta": {"title": "tol:frame:last"}},
        "3": {"class_type": "LoadImage", "_meta": {"title": "tol:ref:subject"}},
        "4": {"class_type": "LoadImage", "_meta": {"title": "tol:ref:item:1"}},
        "5": {"class_type": "CLIPTextEncode", "_meta": {"title": "tol:positive"}},
        "6": {"class_type": "LoadImage", "_meta": {"title": "tol:ref:item:01"}},
        "7": {"class_type": "LoadImage"}
    })");
    const auto selected = [&](std::vector<std::string> frames, std::vector<std::string> slots) {
        std::vector<std::string> ids;
        // items() visits the keys of an object in sorted order, so the collected ids can be
        // compared with a fixed list.
        for (const auto& [id, node] : graph.items()) {
            if (auto hit = unfilled_slot_node(id, node, frames, slots)) ids.push_back(*hit);
        }
        return ids;
    };
    // With nothing filled, all four slot nodes are selected, the frames as well as the references.
    EXPECT_EQ(selected({}, {}), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Frames and reference slots are matched separately: "first" spares node 1 and "subject"
    // spares node 3, which leaves 2 and 4.
    EXPECT_EQ(selected({"first"}, {"subject"}), (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(selected({"first", "last"}, {"subject", "item:1"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
