// The shared Fountain fixtures: each script in tests/fixtures/fountain beside the
// elements the parser gives for it, as JSON. The interface's tokenizer reads the same
// files in its own suite, so both sides agree line by line. Run with
// TOLVANE_WRITE_FOUNTAIN_FIXTURES=1 to write the JSON after a deliberate change.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/fountain_parser.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::documents::fountain {
namespace {

using nlohmann::json;

// A missing text becomes null, so the key is present either way and an absent number stays
// distinct from an empty one.
json optional_text(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// Turns one parsed element into a JSON object. std::visit needs an overload for each alternative
// of the element type, so a new kind of element does not compile until it is given its form here.
// The kind has to be written out because several elements, such as Action and Dialogue, have the
// same fields otherwise.
struct ToJson {
    json operator()(const TitlePage& page) const {
        // The entries are an array of key and value pairs and not an object, which keeps their
        // order and any repeated key. Starting from an array also makes an empty page give [] and
        // not null.
        json entries = json::array();
        for (const auto& entry : page.entries) entries.push_back({entry.key, entry.value});
        return {{"kind", "TitlePage"}, {"entries", entries}};
    }
    json operator()(const SceneHeading& e) const {
        return {{"kind", "SceneHeading"}, {"text", e.text}, {"number", optional_text(e.number)}};
    }
    json operator()(const Action& e) const { return {{"kind", "Action"}, {"text", e.text}}; }
    json operator()(const Character& e) const {
        return {{"kind", "Character"},
                {"name", e.name},
                {"extension", optional_text(e.extension)},
                {"dual", e.dual}};
    }
    json operator()(const Dialogue& e) const { return {{"kind", "Dialogue"}, {"text", e.text}}; }
    json operator()(const Parenthetical& e) const {
        return {{"kind", "Parenthetical"}, {"text", e.text}};
    }
    json operator()(const Transition& e) const {
        return {{"kind", "Transition"}, {"text", e.text}};
    }
    json operator()(const PageBreak&) const { return {{"kind", "PageBreak"}}; }
    json operator()(const Section& e) const {
        return {{"kind", "Section"}, {"level", e.level}, {"text", e.text}};
    }
    json operator()(const Synopsis& e) const { return {{"kind", "Synopsis"}, {"text", e.text}}; }
    json operator()(const Note& e) const { return {{"kind", "Note"}, {"text", e.text}}; }
    json operator()(const Blank&) const { return {{"kind", "Blank"}}; }
};

json elements_of(const std::string& text) {
    // Starts as an array so that a text without elements gives [] and not null.
    json out = json::array();
    for (const auto& element : parse_fountain(text)) out.push_back(std::visit(ToJson{}, element));
    return out;
}

std::vector<std::filesystem::path> scripts() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(TOLVANE_FOUNTAIN_FIXTURES))
        if (entry.path().extension() == ".fountain") found.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes the scripts run in the same
    // order everywhere.
    std::ranges::sort(found);
    return found;
}

TEST(FountainFixtures, ElementsMatchTheRecordedJson) {
    // Only the presence of the variable counts, so setting it to 0 turns writing on as well.
    const bool write = std::getenv("TOLVANE_WRITE_FOUNTAIN_FIXTURES") != nullptr;
    const auto found = scripts();
    // Without this an empty fixture directory would let the loop below pass with nothing compared.
    ASSERT_GE(found.size(), 4u);
    for (const auto& script : found) {
        const json actual = elements_of(testing::read_file(script));
        std::filesystem::path expected_path = script;
        expected_path.replace_extension(".json");
        // Written before the file is read back, so in this mode the comparison only shows that the
        // JSON survives being stored.
        if (write) testing::write_file(expected_path, actual.dump(2) + "\n");
        // Both sides are compared as parsed values, so indentation and the order of keys in the
        // file do not matter.
        EXPECT_EQ(json::parse(testing::read_file(expected_path)), actual) << script.filename();
    }
}

// A few elements spelled out, so that a fixture recorded from a broken parser shows.
TEST(FountainFixtures, RecordTheTypedFields) {
    // Reads the recorded JSON and not the parser's output, so the expectations below hold the
    // fixtures themselves to known values.
    const json dual = json::parse(testing::read_file(
        std::filesystem::path(TOLVANE_FOUNTAIN_FIXTURES) / "dual_dialogue.json"));
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    EXPECT_EQ(
        dual[0],
        (json{{"kind", "SceneHeading"}, {"text", "INT. KITCHEN - MORNING"}, {"number", nullptr}}));
    EXPECT_EQ(
        dual[5],
        (json{{"kind", "Character"}, {"name", "RUNE"}, {"extension", nullptr}, {"dual", true}}));
    // The name keeps the extension as it stands in the script, and the extension field repeats it
    // with its parentheses.
    EXPECT_EQ(dual[8], (json{{"kind", "Character"},
                             {"name", "ODA (O.S.)"},
                             {"extension", "(O.S.)"},
                             {"dual", false}}));
    const json title = json::parse(
        testing::read_file(std::filesystem::path(TOLVANE_FOUNTAIN_FIXTURES) / "title_page.json"));
    // The value starts with a line break because its text begins on the line below the key; the
    // lines after it are joined by further breaks.
    EXPECT_EQ(title[0]["entries"][4], (json{"Contact", "\nNorth Pier Pictures\n12 Harbour Road"}));
    // The whole title page is one element, so the first scene follows at index 1. Its number is
    // kept as text, "1" and not 1.
    EXPECT_EQ(
        title[1],
        (json{{"kind", "SceneHeading"}, {"text", "EXT. LIGHTHOUSE - NIGHT"}, {"number", "1"}}));
}

}  // namespace
}  // namespace tolvane::documents::fountain
