/*
 * Turns a table of built-in ids and names into validated library entries, and derives the file
 * names that workflows get on a ComfyUI instance. Each table row goes through the graph builder,
 * is written out as text and is parsed like an import; rows that pass make up one list, which
 * lookups scan in order. File names join two slugs under a fixed folder.
 */
#include "comfy_workflows/builtin.hpp"

#include <array>
#include <vector>

#include "comfy_workflows/builtin_graphs.hpp"
#include "comfy_workflows/profiles.hpp"
#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "infra/log.hpp"
#include "infra/utf8.hpp"

namespace tolvane::imagegen::comfy {
namespace {

struct TableEntry {
    std::string_view id;
    std::string_view name;
};

// Row order becomes registry order. Each id must also be one that builtin_graph knows, since it
// answers an unknown id with JSON null.
constexpr std::array<TableEntry, 10> TABLE = {{
    {"builtin:flux2-txt2img", "FLUX.2 text-to-image (built-in)"},
    {"builtin:flux2-subject-ref", "FLUX.2 subject reference (built-in)"},
    {"builtin:flux2-two-ref", "FLUX.2 two references (built-in)"},
    {"builtin:flux2-three-ref", "FLUX.2 three references (built-in)"},
    {"builtin:flux2-subject-location-ref", "FLUX.2 subject + location (built-in)"},
    {"builtin:flux2-three-ref-location", "FLUX.2 subject + location + extra (built-in)"},
    {"builtin:sdxl-txt2img", "SDXL text-to-image (built-in)"},
    {"builtin:sdxl-img2img-subject", "SDXL subject reference (built-in)"},
    {"builtin:minimax-h3-video", "MiniMax H3 — Video (text / first frame / first+last)"},
    {"builtin:minimax-h3-ref2vid", "MiniMax H3 — Reference to Video"},
}};

constexpr std::string_view BUILTIN_PREFIX = "builtin:";

std::vector<BuiltinEntry> build_registry() {
    std::vector<BuiltinEntry> out;
    for (const TableEntry& entry : TABLE) {
        std::string text = builtin_graph(entry.id).dump(2);
        auto parsed = parse_api_workflow(text);
        if (!parsed) {
            log::write(log::Level::Error, "comfy",
                       "built-in workflow failed validation — dropped from the registry",
                       {{"id", entry.id}, {"error", parsed.error()}});
            continue;
        }
        // The digest is taken before the text is moved into the entry and covers exactly the
        // stored bytes, indentation included. Moving the warnings and bindings out of the parse
        // result leaves its graph in place for the profile.
        ComfyWorkflowInfo info{
            .id = std::string(entry.id),
            .name = std::string(entry.name),
            .sha256 = sha256_hex(text),
            .created_at = "1970-01-01T00:00:00Z",
            .warnings = std::move(parsed->warnings),
            .bindings = std::move(parsed->bindings),
            .builtin = true,
            .profile = profile_for_graph(parsed->graph),
        };
        out.push_back({std::move(info), std::move(text)});
    }
    return out;
}

}  // namespace

std::span<const BuiltinEntry> builtin_registry() {
    // The vector is not changed after this, so spans handed out stay valid until static objects
    // are destroyed at exit.
    static const std::vector<BuiltinEntry> registry = build_registry();
    return registry;
}

std::optional<BuiltinEntry> find_builtin(std::string_view id) {
    for (const BuiltinEntry& entry : builtin_registry()) {
        if (entry.info.id == id) return entry;
    }
    return std::nullopt;
}

std::string remote_workflow_file(const ComfyWorkflowInfo& workflow) {
    const std::string_view id = workflow.id;
    const std::string_view short_id = id.starts_with(BUILTIN_PREFIX)
                                          ? id.substr(BUILTIN_PREFIX.size())
                                          : utf8::first_characters(id, 8);
    // For example, "builtin:flux2-txt2img" with its table name gives
    // "tolvane/flux-2-text-to-image-built-in-flux2-txt2img.json".
    return "tolvane/" + workflow_slug(workflow.name) + "-" + workflow_slug(short_id) + ".json";
}

std::string workflow_slug(std::string_view text) {
    std::string out;
    bool separated = false;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) {
            // The hyphen waits for the next letter or digit, so a slug neither starts nor ends
            // with one. The bytes of a non-ASCII character also land here and merge into one gap.
            separated = true;
            continue;
        }
        if (separated && !out.empty()) out += '-';
        separated = false;
        // Upper-case letters come before lower-case ones in ASCII, so among letters c <= 'Z' picks
        // out those that need shifting.
        out += letter && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (out.size() >= 40) break;
    }
    return out.empty() ? "workflow" : out;
}

}  // namespace tolvane::imagegen::comfy
