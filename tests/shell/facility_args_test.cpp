/*
 * Decodes JSON arguments into the argument structs of several facility commands and checks both
 * sides of the result: the exact sentence of a refusal, and the values or defaults of an accepted
 * call. All tests go through one helper that parses the text and passes it on under the fixed
 * command name `cmd`, which is why that name stands in each expected refusal.
 */
#include "shell/facility_args.hpp"

#include <gtest/gtest.h>

#include "shell/clipboard_facility.hpp"
#include "shell/dialog_options.hpp"
#include "shell/reveal_items.hpp"
#include "shell/window_state_facility.hpp"

namespace tolvane::shell {
namespace {

using nlohmann::json;

// The text must be well-formed JSON, because json::parse throws on anything else before the
// decoder is reached. What is tested is the shape of the arguments, not their syntax.
template <class Args>
TextResult<Args> decode(const char* text) {
    return decode_facility_args<Args>("cmd", json::parse(text));
}

TEST(FacilityArgs, RefusalsNameTheCommandAndTheReason) {
    // error() is read without asking first whether decoding failed, so only texts that are refused
    // belong in this table. The reasons cover a missing field, also one inside a list element, a
    // wrong type and an unknown variant.
    const std::pair<std::string, std::string> cases[] = {
        {decode<WriteTextArgs>("{}").error(), "missing field `text`"},
        {decode<WriteTextArgs>(R"({"text":5})").error(),
         "invalid type: integer `5`, expected a string"},
        {decode<RevealItemsArgs>(R"({"paths":"/a"})").error(),
         "invalid type: string \"/a\", expected a sequence"},
        {decode<OpenDialogArgs>(R"({"filters":[{"name":"PDF"}]})").error(),
         "missing field `extensions`"},
        {decode<OpenDialogArgs>(R"({"multiple":"yes"})").error(),
         "invalid type: string \"yes\", expected a boolean"},
        {decode<MessageDialogArgs>(R"({"kind":"info"})").error(), "missing field `message`"},
        {decode<MessageDialogArgs>(R"({"message":"m","kind":"fatal"})").error(),
         "unknown variant `fatal`, expected one of `info`, `warning`, `error`"},
        {decode<RestoreStateArgs>(R"({"label":"main"})").error(), "missing field `flags`"},
        {decode<SaveWindowStateArgs>(R"({"flags":1.5})").error(),
         "invalid type: floating point `1.5`, expected i64"},
    };
    // The table holds only the reason. For `{}` as WriteTextArgs the full sentence is "invalid
    // arguments of cmd: missing field `text`".
    for (const auto& [error, reason] : cases)
        EXPECT_EQ(error, "invalid arguments of cmd: " + reason);
}

TEST(FacilityArgs, OpenDialogKeysAreCamelCaseAndOptional) {
    auto full = decode<OpenDialogArgs>(
        R"({"title":"Pick","defaultPath":"/x/a.md","multiple":true,"directory":true,)"
        R"("filters":[{"name":"Markdown","extensions":["md","markdown"]}]})");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->title, "Pick");
    EXPECT_EQ(full->default_path, "/x/a.md");
    EXPECT_TRUE(full->multiple);
    EXPECT_TRUE(full->directory);
    // The count is asserted, not just expected, because the next lines index the first filter.
    ASSERT_EQ(full->filters.size(), 1u);
    EXPECT_EQ(full->filters[0].name, "Markdown");
    EXPECT_EQ(full->filters[0].extensions, (std::vector<std::string>{"md", "markdown"}));

    // Nothing given, null, and the snake_case spelling all leave the defaults.
    for (const char* empty :
         {"{}", "null", R"({"title":null,"defaultPath":null})", R"({"default_path":"/x"})"}) {
        // `default_path` is accepted as a call but fills nothing: a key the struct does not know
        // is passed over, not refused, so a misspelt optional key shows up only as a default.
        auto open = decode<OpenDialogArgs>(empty);
        ASSERT_TRUE(open) << empty << ": " << open.error();
        EXPECT_FALSE(open->title) << empty;
        EXPECT_FALSE(open->default_path) << empty;
        EXPECT_TRUE(open->filters.empty()) << empty;
        EXPECT_FALSE(open->multiple) << empty;
        EXPECT_FALSE(open->directory) << empty;
    }
}

TEST(FacilityArgs, MessageDialogDefaultsToInfoWithItsOwnLabels) {
    auto plain = decode<MessageDialogArgs>(R"({"message":"Saved."})");
    ASSERT_TRUE(plain) << plain.error();
    // A kind that is left out becomes Info, while a kind that is given but unknown, such as
    // `fatal` above, is refused.
    EXPECT_EQ(plain->kind, MessageKind::Info);
    // Labels that were not given stay unset instead of getting a default text here, so the code
    // that shows the dialog can tell the two apart.
    EXPECT_FALSE(plain->ok_label);
    EXPECT_FALSE(plain->cancel_label);

    auto labelled = decode<MessageDialogArgs>(
        R"({"message":"You have unsaved changes.","title":"Unsaved changes","kind":"warning",)"
        R"("okLabel":"Save","cancelLabel":"Discard"})");
    ASSERT_TRUE(labelled) << labelled.error();
    EXPECT_EQ(labelled->kind, MessageKind::Warning);
    EXPECT_EQ(labelled->title, "Unsaved changes");
    EXPECT_EQ(labelled->ok_label, "Save");
    EXPECT_EQ(labelled->cancel_label, "Discard");
}

}  // namespace
}  // namespace tolvane::shell
