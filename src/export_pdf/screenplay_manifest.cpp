/*
 * Builds one screenplay manifest from the chosen files by joining their texts with page breaks and
 * parsing the result as a single script. A visitor turns the parsed elements into JSON objects
 * tagged with a type, in script order, and picks up the script's title on the way. The title and
 * the elements then go into the manifest.
 */
#include "export_pdf/screenplay_manifest.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "documents/fountain_parser.hpp"
#include "export_pdf/chosen_file.hpp"
#include "infra/ascii.hpp"
#include "infra/json/codec.hpp"
#include "infra/overloaded.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;
namespace fountain = documents::fountain;
using Value = nlohmann::json;

// Between two files' texts: the parser reads it as a page break.
constexpr std::string_view PAGE_BREAK_SEPARATOR = "\n\n===\n\n";

bool is_title_key(std::string_view key) {
    return ascii_equal_ignoring_case(key, "title");
}

Value tagged(std::string_view type, std::string_view text) {
    return {{"text", text}, {"type", type}};
}

// Name and extension are joined with a space, so "ANNA" and "(V.O.)" give "ANNA (V.O.)". A name
// that already holds a "(" is left alone, which keeps an extension from appearing twice.
std::string cue_text(const fountain::Character& cue) {
    if (cue.extension && cue.name.find('(') == std::string::npos) {
        return cue.name + " " + *cue.extension;
    }
    return cue.name;
}

// What one pass over the parsed script yields. The title stays unset when no title entry is met,
// which differs from a title entry with an empty value.
struct Script {
    // Starts as an array, so a script without elements is written as [] and not as null.
    Value elements = Value::array();
    std::optional<std::string> title;
};

Script script_elements(const fountain::FountainScript& parsed) {
    Script script;
    for (const fountain::FountainElement& element : parsed) {
        // The typed handlers win over the generic one at the end, so an element type without a
        // handler of its own is left out with no error.
        std::visit(
            Overloaded{
                [&](const fountain::TitlePage& page) {
                    Value pairs = Value::array();
                    for (const fountain::TitleEntry& entry : page.entries) {
                        // Each entry is a two-item array rather than an object member, which keeps
                        // the entries' order and any repeated key.
                        pairs.push_back(Value::array({entry.key, entry.value}));
                        // The last title entry wins.
                        if (is_title_key(entry.key)) script.title = entry.value;
                    }
                    script.elements.push_back(
                        {{"pairs", std::move(pairs)}, {"type", "title_page"}});
                },
                [&](const fountain::SceneHeading& heading) {
                    // A heading without a number still carries the sceneNumber key, with null.
                    Value number = heading.number ? Value(*heading.number) : Value(nullptr);
                    script.elements.push_back({{"sceneNumber", std::move(number)},
                                               {"text", heading.text},
                                               {"type", "scene_heading"}});
                },
                [&](const fountain::Action& action) {
                    script.elements.push_back(tagged("action", action.text));
                },
                [&](const fountain::Character& cue) {
                    script.elements.push_back(tagged("character", cue_text(cue)));
                },
                [&](const fountain::Dialogue& line) {
                    script.elements.push_back(tagged("dialogue", line.text));
                },
                [&](const fountain::Parenthetical& aside) {
                    script.elements.push_back(tagged("parenthetical", aside.text));
                },
                [&](const fountain::Transition& transition) {
                    script.elements.push_back(tagged("transition", transition.text));
                },
                [&](const fountain::PageBreak&) {
                    script.elements.push_back({{"type", "page_break"}});
                },
                // Sections, synopses, notes and blank lines are for the writer, not the page.
                [](const auto&) {},
            },
            element);
    }
    return script;
}

}  // namespace

Result<std::string> screenplay_manifest_text(const fs::path& project, const ExportPdfInput& input) {
    std::string combined;
    for (const std::string& relative : input.file_paths) {
        const auto file = TRY(read_chosen_file(project, relative));
        // An empty file is passed over before the separator is added, so it causes no extra page
        // break: "A", "" and "B" join as "A", one separator, "B".
        if (!file || file->text.empty()) continue;
        if (!combined.empty()) combined.append(PAGE_BREAK_SEPARATOR);
        combined.append(file->text);
    }
    Script script = script_elements(fountain::parse_fountain(combined));
    // The script's own title goes first, then the requested one, then an empty string. A script
    // titled "Dusk" exported as "Draft" is called "Dusk", and even an empty title entry keeps the
    // requested title out. Moving the elements away leaves the title untouched.
    const Value manifest = {
        {"elements", std::move(script.elements)},
        {"format", "screenplay"},
        {"title", script.title.or_else([&] { return input.title; }).value_or("")}};
    return json::write_compact(manifest);
}

Result<ExportPdfResult> build_screenplay_manifest(const fs::path& project,
                                                  const ExportPdfInput& input) {
    // The text is not kept; the call brings out read errors before the output folder is made.
    TRY(screenplay_manifest_text(project, input));
    return end_without_renderer(input.output_path);
}

}  // namespace tolvane::export_::pdf
