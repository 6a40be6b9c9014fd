/*
 * Builds the JSON for one resource and one prompt around the guide's text. The listing functions
 * describe what read and prompt then hand out, and those two return nothing for a name or URI they
 * do not know. All the text comes from text(), so the size listed, the resource and the prompt
 * agree.
 */
#include "programs/tolvane-mcp/guide.hpp"

#include <string>

namespace tolvane::mcp::guide {

namespace {

constexpr std::string_view PROMPT_NAME = "init";
// The guide's address is written out here and in the opening text below, so a change to GUIDE_URI
// has to be made in both by hand.
constexpr std::string_view SEPARATOR =
    "--- Tolvane MCP best practices (tolvane://guide/best-practices) ---";

// The prompt's description in prompts() promises that the session start changes nothing; the last
// sentence here keeps that promise, so edit the two together.
constexpr std::string_view INIT_TEXT =
    "You are connected to Tolvane Studio through tolvane-mcp. Do these three things, then wait "
    "for the user.\n\n"
    "1. Read the guide below and follow it for the rest of this session. It is the same "
    "document served as the resource tolvane://guide/best-practices.\n"
    "2. Call get_health. Report in one short paragraph whether Tolvane Studio is running and "
    "signed in, whether the speech engine is ready, and which domains this build serves (its "
    "capabilities list). If get_health fails, relay its sentence, which says what the user has "
    "to do, and stop there.\n"
    "3. Call list_projects and list the user's projects by name. Then ask what they want to "
    "make: a new project, work in an existing one, narration for a chapter, a storyboard, or a "
    "one-off piece of audio.\n\n"
    "Create, change or delete nothing during this start; everything after it is the user's "
    "call.";

}  // namespace

nlohmann::json resources() {
    // The JSON library turns a brace list of string-keyed pairs into an object; array() makes sure
    // the outer list stays an array, even with one entry.
    return nlohmann::json::array(
        {{{"uri", GUIDE_URI},
          {"name", "best-practices"},
          {"title", "Tolvane MCP best practices"},
          {"description",
           "How to drive Tolvane Studio over this bridge: session start, paragraph ids, "
           "narration, the storyboard workflow that keeps renders consistent, polling, upsert "
           "semantics and error codes. Read before building a storyboard of more than a few "
           "shots."},
          {"mimeType", "text/markdown"},
          {"size", text().size()}}});
}

std::optional<nlohmann::json> read(std::string_view uri) {
    if (uri != GUIDE_URI) return std::nullopt;
    return nlohmann::json{
        {"contents", {{{"uri", GUIDE_URI}, {"mimeType", "text/markdown"}, {"text", text()}}}}};
}

nlohmann::json prompts() {
    return nlohmann::json::array(
        {{{"name", PROMPT_NAME},
          {"title", "Start with Tolvane Studio"},
          {"description",
           "Start a session with Tolvane Studio: load the guide, check the bridge (running, "
           "signed in, engine, capabilities), list the projects and ask what to make. Run it "
           "once at the start of a session; it changes nothing."}}});
}

std::optional<nlohmann::json> prompt(std::string_view name) {
    // The match is exact and case-sensitive: "Init" gives nothing.
    if (name != PROMPT_NAME) return std::nullopt;
    // The opening tells the agent to read the guide below, so the guide has to come last, after
    // the separator.
    std::string message(INIT_TEXT);
    message += "\n\n";
    message += SEPARATOR;
    message += "\n\n";
    message += text();
    return nlohmann::json{
        {"description", "Tolvane Studio session start"},
        {"messages", {{{"role", "user"}, {"content", {{"type", "text"}, {"text", message}}}}}}};
}

}  // namespace tolvane::mcp::guide
