// What tools/list publishes: the 24 tools in byte order of their names, each
// with a description and schemas that are well-formed JSON Schema documents.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "sidecar_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp {
namespace {

using testing::FakeBridge;
using testing::SidecarOnFakeBridge;

// Compared element by element with the published list, so a new tool has to be inserted at its
// sorted place, not appended: delete_narration comes before delete_path because n sorts before p.
const std::vector<std::string> TOOL_NAMES = {"create_project",
                                             "delete_asset",
                                             "delete_narration",
                                             "delete_path",
                                             "delete_project",
                                             "delete_shot",
                                             "generate_asset_reference",
                                             "generate_shot_image",
                                             "get_health",
                                             "get_narration",
                                             "list_assets",
                                             "list_projects",
                                             "list_shots",
                                             "list_voices",
                                             "narrate_file",
                                             "read_file",
                                             "set_project_settings",
                                             "set_style_bible",
                                             "text_to_speech",
                                             "update_project",
                                             "upsert_asset",
                                             "upsert_shot",
                                             "upsert_speaker",
                                             "write_file"};

// Asks a fresh sidecar for its list while the bridge is set to answer 500 with an empty body, so a
// listing that relied on a good bridge answer would not get one. An error answer makes value()
// throw, which fails the calling test. The array is returned by value and outlives the fixture.
nlohmann::json listed_tools() {
    SidecarOnFakeBridge fixture(FakeBridge::always(500, ""));
    return testing::answer_value(fixture.sidecar, "tools/list", nullptr).value()["tools"];
}

// Structural check of one schema node against the draft 2020-12 vocabulary
// the generator uses: known keywords of the right kinds, "required" naming
// declared properties, every "$ref" resolving, every default fitting its type.
class SchemaChecker {
public:
    // Keeps a reference to the schema, not a copy, so the schema has to outlive the checker.
    explicit SchemaChecker(const nlohmann::json& root) : m_root(root) {}

    // Walks the root first and then each definition by name. check() looks a $ref up but does not
    // follow it, so a definition that refers to itself cannot cause endless recursion, and a
    // definition nobody refers to is still checked. Faults add up in m_faults, so a second call on
    // the same checker would repeat them. The copy returned lets a caller loop over the result of
    // a temporary checker.
    std::vector<std::string> faults() {
        check(m_root, "#");
        if (m_root.contains("$defs")) {
            for (auto& [name, def] : m_root["$defs"].items()) check(def, "#/$defs/" + name);
        }
        return m_faults;
    }

private:
    void fault(const std::string& where, const std::string& what) {
        m_faults.push_back(where + ": " + what);
    }

    // Tells whether a value has the JSON kind that a type name stands for. A whole number fits
    // both "integer" and "number", but 3.0 is stored as a float and fits only "number". An unknown
    // name fits nothing.
    static bool fits(const nlohmann::json& value, const std::string& type) {
        if (type == "null") return value.is_null();
        if (type == "string") return value.is_string();
        if (type == "boolean") return value.is_boolean();
        if (type == "integer") return value.is_number_integer();
        if (type == "number") return value.is_number();
        if (type == "array") return value.is_array();
        if (type == "object") return value.is_object();
        return false;
    }

    // Records the faults of one node and recurses into its properties, items and anyOf. The where
    // argument grows with the depth, so a fault in the confirm property of the root is reported at
    // #/properties/confirm. Apart from a node that is not an object, a fault does not end the
    // walk, and one run can report several.
    void check(const nlohmann::json& node, const std::string& where) {
        // An allowlist: a schema that starts to use another keyword, such as enum, fails here
        // until the word is added, along with whatever check it needs below.
        static const std::set<std::string> KEYWORDS = {
            "$schema", "title", "type", "properties", "required", "$defs",  "description",
            "default", "items", "$ref", "anyOf",      "format",   "minimum"};
        static const std::set<std::string> TYPES = {"null",   "string", "boolean", "integer",
                                                    "number", "array",  "object"};
        // The lookups below need an object, so this fault ends the visit. The boolean schemas that
        // JSON Schema permits are rejected here too.
        if (!node.is_object()) return fault(where, "a schema must be an object");
        for (auto& [key, value] : node.items()) {
            if (!KEYWORDS.contains(key)) fault(where, "unexpected keyword " + key);
        }
        // Brings both spellings of type into one list: "string" gives one entry, ["string","null"]
        // gives two. A list element that is not a string becomes "?", which is not in TYPES and so
        // is reported as an unknown type instead of throwing in get().
        std::vector<std::string> types;
        if (node.contains("type")) {
            const nlohmann::json& type = node["type"];
            if (type.is_string()) types.push_back(type);
            if (type.is_array()) {
                for (const auto& t : type)
                    types.push_back(t.is_string() ? t.get<std::string>() : "?");
            }
            // Reached with an empty list when type is neither a string nor an array, or is an
            // empty array.
            if (types.empty()) fault(where, "type must be a name or a list of names");
            for (const std::string& t : types) {
                if (!TYPES.contains(t)) fault(where, "unknown type " + t);
            }
        }
        // One fitting type is enough: a null default under ["string","null"] fails "string" and
        // passes "null". Nodes without a type, such as those built from $ref or anyOf, have
        // nothing to compare with, so their default is not checked.
        if (node.contains("default") && !types.empty()) {
            bool any = false;
            for (const std::string& t : types) any = any || fits(node["default"], t);
            if (!any) fault(where, "default does not fit the type");
        }
        if (node.contains("$ref")) {
            std::string ref = node["$ref"];
            std::string prefix = "#/$defs/";
            // The order of the tests matters: the prefix is confirmed before it is cut off, and
            // $defs is known to exist before the const lookup, which may not be given a missing
            // key. For "#/$defs/Shot" the first 8 characters go and "Shot" is looked up.
            // References of another form count as unresolved.
            if (!ref.starts_with(prefix) || !m_root.contains("$defs") ||
                !m_root["$defs"].contains(ref.substr(prefix.size()))) {
                fault(where, "unresolved $ref " + ref);
            }
        }
        if (node.contains("properties")) {
            if (!node["properties"].is_object()) fault(where, "properties must be an object");
            for (auto& [name, property] : node["properties"].items()) {
                check(property, where + "/properties/" + name);
            }
        }
        if (node.contains("required")) {
            for (const auto& name : node["required"]) {
                if (!name.is_string() || !node["properties"].contains(name.get<std::string>())) {
                    fault(where, "required names an undeclared property");
                }
            }
        }
        // Takes a single schema for all elements; a list of schemas here is reported by the
        // recursive call as not being an object.
        if (node.contains("items")) check(node["items"], where + "/items");
        if (node.contains("anyOf")) {
            if (!node["anyOf"].is_array() || node["anyOf"].empty())
                fault(where, "anyOf must list schemas");
            // The alternatives share one path without an index, so a fault does not say which of
            // them it came from.
            for (const auto& alternative : node["anyOf"]) check(alternative, where + "/anyOf");
        }
    }

    const nlohmann::json& m_root;
    std::vector<std::string> m_faults;
};

TEST(ToolList, HasTheTwentyFourToolsInByteOrderAndNothingElsePerDescriptor) {
    nlohmann::json tools = listed_tools();
    std::vector<std::string> names;
    for (const auto& tool : tools) {
        names.push_back(tool["name"]);
        std::set<std::string> members;
        for (auto& [key, value] : tool.items()) members.insert(key);
        // Compares the exact set, so an extra member fails just as a missing one does. The order
        // of members inside a descriptor plays no part.
        EXPECT_EQ(members,
                  (std::set<std::string>{"description", "inputSchema", "name", "outputSchema"}))
            << tool["name"];
        EXPECT_FALSE(tool["description"].get<std::string>().empty()) << tool["name"];
    }
    // Vector equality covers order, count and duplicates in one step.
    EXPECT_EQ(names, TOOL_NAMES);
}

TEST(ToolList, EverySchemaIsAWellFormedObjectSchema) {
    for (const auto& tool : listed_tools()) {
        for (const char* which : {"inputSchema", "outputSchema"}) {
            const nlohmann::json& schema = tool[which];
            // The top-level type has to be the plain string; a list such as ["object","null"]
            // would pass the checker but fail here.
            EXPECT_EQ(schema["type"], "object") << tool["name"] << " " << which;
            for (const std::string& fault : SchemaChecker(schema).faults()) {
                ADD_FAILURE() << tool["name"] << " " << which << " " << fault;
            }
        }
    }
}

// Returns a copy of the descriptor, or null when no tool has that name. Indexing the returned null
// by a key yields null again, so a missing tool shows up in callers as a failed comparison or as
// an exception on conversion to a string, not as a read of invalid memory.
nlohmann::json tool_named(const nlohmann::json& tools, std::string_view name) {
    for (const auto& tool : tools) {
        if (tool["name"] == name) return tool;
    }
    return nullptr;
}

TEST(ToolList, SchemasCarryTheRecordsRules) {
    nlohmann::json tools = listed_tools();
    // dump() writes object keys in sorted order, so expected texts list "properties" before "type"
    // whatever order they were built in. Arrays keep their own order, which makes the order of
    // names in "required" part of what is tested.
    EXPECT_EQ(tool_named(tools, "get_health")["inputSchema"].dump(),
              R"({"properties":{},"type":"object"})");
    EXPECT_EQ(tool_named(tools, "list_voices")["inputSchema"].dump(),
              R"({"properties":{},"type":"object"})");
    // The four delete tools are held to one result schema, descriptions included, so changing the
    // output of one alone fails here.
    nlohmann::json deleted = tool_named(tools, "delete_project")["outputSchema"];
    for (const char* name : {"delete_path", "delete_shot", "delete_asset"}) {
        EXPECT_EQ(tool_named(tools, name)["outputSchema"], deleted) << name;
    }
    EXPECT_EQ(deleted["required"].dump(), R"(["deleted"])");

    // Each row names a tool, one of its two schemas, a JSON pointer into it and the compact dump
    // expected there. Because the value is a dump, a string keeps its quotes, as in "int64", and a
    // line break in a description appears as a backslash and an n, which the raw literals spell
    // out directly.
    struct Expectation {
        const char* tool;
        const char* which;
        const char* pointer;
        const char* value;
    } expectations[] = {
        {"read_file", "inputSchema", "/required", R"(["project_id","file_path"])"},
        {"read_file", "inputSchema", "/properties/include_paragraphs/default", "false"},
        {"read_file", "outputSchema", "/required", R"(["content"])"},
        {"write_file", "outputSchema", "/properties/paragraphs/default", "[]"},
        {"write_file", "outputSchema", "/required", R"(["file_path"])"},
        {"get_health", "outputSchema", "/required",
         R"(["user_id","default_voice","engine_ready"])"},
        {"get_health", "outputSchema", "/properties/capabilities/default", "[]"},
        {"list_projects", "inputSchema", "/properties/project_id",
         R"({"default":null,"description":"Id of one project to inspect. Omit to list every project on this\nmachine; pass it to get that project plus its file tree.","type":["string","null"]})"},
        {"delete_project", "inputSchema", "/properties/confirm/default", "false"},
        {"list_projects", "outputSchema", "/$defs/FileEntry/required", R"(["path","name","kind"])"},
        {"list_shots", "outputSchema", "/$defs/Shot/required", R"(["shot_id"])"},
        {"list_shots", "outputSchema", "/$defs/Shot/properties/sort_order/format", R"("int64")"},
        {"list_assets", "outputSchema", "/$defs/AssetVersion/properties/version_number/format",
         R"("int32")"},
        {"upsert_shot", "inputSchema", "/$defs/ClearShotBindings/properties/subject/default",
         "false"},
        {"upsert_shot", "inputSchema", "/$defs/UpsertShotItem/required", R"(["asset_id"])"},
        // Written as null while unknown, so published with null as their default.
        {"generate_shot_image", "outputSchema", "/properties/generation_id/default", "null"},
        {"generate_asset_reference", "outputSchema", "/properties/reference_image_id/default",
         "null"},
        {"generate_asset_reference", "outputSchema", "/properties/status/default", R"("")"},
        // Left out while absent, so no default.
        {"list_shots", "outputSchema", "/$defs/Shot/properties/pending_job",
         R"({"anyOf":[{"$ref":"#/$defs/PendingJob"},{"type":"null"}],"description":"Present only with `include_generations`: the desktop's memory of this\nshot's generation run, including a failure that never made an entry."})"},
        {"narrate_file", "outputSchema", "/required",
         R"(["status","total","queued","skipped_rendered"])"},
        {"narrate_file", "inputSchema", "/properties/force/default", "false"},
        {"list_assets", "outputSchema", "/properties/style_bible",
         R"({"anyOf":[{"$ref":"#/$defs/StyleBible"},{"type":"null"}],"description":"The project's style bible, when one has been written — the library\nlisting is its read surface (write with set_style_bible)."})"},
    };
    for (const Expectation& e : expectations) {
        nlohmann::json schema = tool_named(tools, e.tool)[e.which];
        nlohmann::json::json_pointer pointer(e.pointer);
        // Has to come before the lookup: on a non-const value, operator[] with a pointer creates a
        // missing member as null, so the rows that expect a null default would pass even with no
        // default published. A failure here ends the test, leaving later rows unchecked.
        ASSERT_TRUE(schema.contains(pointer)) << e.tool << " " << e.pointer;
        EXPECT_EQ(schema[pointer].dump(), e.value) << e.tool << " " << e.pointer;
    }
}

// The whole listing, byte for byte: a record shared with the application or a
// moved schema note cannot change what agents are shown without this failing.
// TOLVANE_WRITE_TOOL_LIST_FIXTURE=1 rewrites the file after a deliberate change.
TEST(ToolList, MatchesTheRecordedListing) {
    const std::filesystem::path recorded =
        std::filesystem::path(TOLVANE_MCP_SIDECAR_FIXTURES) / "tools_list.json";
    // The recorded file therefore has two-space indentation and a final newline; an editor that
    // strips either one breaks the match.
    const std::string actual = listed_tools().dump(2) + "\n";
    // Only the presence of the variable is tested, so a value of 0 rewrites the file too. In such
    // a run the comparison below reads back what was just written; run again without the variable
    // to compare against the recorded file.
    if (std::getenv("TOLVANE_WRITE_TOOL_LIST_FIXTURE") != nullptr) {
        testing::write_file(recorded, actual);
    }
    EXPECT_EQ(testing::read_file(recorded), actual);
}

TEST(ToolList, DescriptionsOpenWithTheirContract) {
    nlohmann::json tools = listed_tools();
    struct Opening {
        const char* tool;
        const char* text;
    } openings[] = {
        {"update_project",
         "Rename an existing Tolvane Studio project. Only the name changes — the project's files, "
         "audio, and images are untouched. Fails with `project_not_found` for an unknown id, or "
         "`invalid_input` if the new name is blank."},
        {"list_voices",
         "List voices the current Tolvane user can synthesize with. Call this before "
         "`text_to_speech` if the user asks what voices are available, or to validate a voice id "
         "before synthesis."},
        {"text_to_speech",
         "Generate speech audio from text using a local TTS engine running in Tolvane Studio."},
        {"read_file", "Read one file from an Tolvane Studio project as text."},
        {"upsert_asset",
         "Create or change one asset in an Tolvane Studio project's library — a character"},
    };
    // Only the beginning is fixed, so text after the opening can change without failing this test,
    // though the recorded listing will still notice it.
    for (const Opening& o : openings) {
        std::string description = tool_named(tools, o.tool)["description"];
        EXPECT_TRUE(description.starts_with(o.text)) << o.tool;
    }
    // Tools whose contract is laid out paragraph by paragraph.
    struct Paragraphs {
        // Counts paragraphs, not the blank lines between them: 10 paragraphs means 9 breaks.
        const char* tool;
        std::size_t count;
    } layouts[] = {{"upsert_shot", 10}, {"delete_shot", 4}};
    for (const Paragraphs& p : layouts) {
        std::string description = tool_named(tools, p.tool)["description"];
        std::size_t breaks = 0;
        // Steps past both line feeds of each break so that none is counted twice: "a\n\nb\n\nc"
        // has 2 breaks and so 3 paragraphs.
        for (std::size_t at = description.find("\n\n"); at != std::string::npos;
             at = description.find("\n\n", at + 2)) {
            ++breaks;
        }
        EXPECT_EQ(breaks + 1, p.count) << p.tool;
    }
    // The sentences fit the desktop this runs on.
    for (const auto& tool : tools) {
        // Covers the tools' own descriptions with this exact spelling, not the descriptions inside
        // their schemas.
        EXPECT_EQ(tool["description"].get<std::string>().find("macOS"), std::string::npos);
    }
}

// An agent believes what a description says: none may deny what another
// listed tool does.
TEST(ToolList, NoDescriptionDeniesWhatAnotherToolDoes) {
    nlohmann::json tools = listed_tools();
    const std::string upsert_asset = tool_named(tools, "upsert_asset")["description"];
    const std::size_t at = upsert_asset.find("Reference images themselves");
    // Stops the test if the passage was reworded, since substr() would throw when given npos as
    // its start.
    ASSERT_NE(at, std::string::npos);
    // Runs up to the first full stop that ends a line, leaving that stop out. A full stop in
    // mid-line does not end it, and if no such ending exists the rest of the description is taken.
    const std::string sentence = upsert_asset.substr(at, upsert_asset.find(".\n", at) - at);
    EXPECT_NE(sentence.find("generate_asset_reference"), std::string::npos) << sentence;
    for (const auto& tool : tools) {
        // Matches this exact phrase in each listed tool, upsert_asset included; a denial worded
        // differently would not be found.
        EXPECT_EQ(tool["description"].get<std::string>().find("no tool here makes one"),
                  std::string::npos)
            << tool["name"];
    }
}

}  // namespace
}  // namespace tolvane::mcp
