/*
 * Picks the first candidate folder that holds the lexicon file, and names the development folder
 * in the error when none does.
 */
#include "local_tts/resources_dir.hpp"

#include <system_error>

#include "local_tts/progress_line.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;

constexpr const char* LEXICON_FILE = "tolvane_lexicon.json";

// Existing means its metadata can be read (a link is followed).
bool holds_lexicon(const fs::path& folder) {
    std::error_code error;
    // The error_code overload reports failure through the status instead of throwing, so a missing
    // folder simply counts as not holding the lexicon.
    return fs::exists(fs::status(folder / LEXICON_FILE, error));
}

}  // namespace

fs::path development_resources_dir() {
    return TOLVANE_LOCAL_TTS_DEV_RESOURCES;
}

TextResult<fs::path> resolve_resources_dir(const ResourcePlaces& places, std::ostream& out) {
    if (places.resource_dir) {
        // If both folders hold a lexicon, the nested one wins; if neither does, the search falls
        // through to the development folder.
        for (fs::path candidate : {*places.resource_dir / "resources", *places.resource_dir}) {
            if (holds_lexicon(candidate)) return candidate;
        }
    }
    if (holds_lexicon(places.dev_dir)) {
        print_progress(out, "using dev resource dir: " + places.dev_dir.string());
        return places.dev_dir;
    }
    return std::unexpected("TTS resources not found in resource_dir or " + places.dev_dir.string());
}

}  // namespace tolvane::local_tts
