#pragma once
// The zarozav resources folder: the one holding "tolvane_lexicon.json",
// "tolvane_vocab.json" and espeak-ng's "espeak-ng-data". Looked for, in
// order, in <resource_dir>/resources and <resource_dir> (when the shell names
// a resource folder), then in the development folder that the build
// assembles (links to the shipped lexicon and vocabulary and to the system's
// espeak-ng data). Only the lexicon is tested for; the engine's load reports
// the others when they are missing.
//
// Errors (text): "TTS resources not found in resource_dir or {dev folder}".
// Prints "[local_tts] using dev resource dir: {}" on `out` when the
// development folder is the one found.
// Threads: any; it only reads file metadata.

#include <filesystem>
#include <optional>
#include <ostream>

#include "infra/result.hpp"

namespace tolvane::local_tts {

struct ResourcePlaces {
    // The installed application's resource folder, when the shell names one.
    std::optional<std::filesystem::path> resource_dir;
    // The folder the build assembles for a development checkout.
    std::filesystem::path dev_dir;
};

// The development folder, fixed when the program is built.
std::filesystem::path development_resources_dir();

TextResult<std::filesystem::path> resolve_resources_dir(const ResourcePlaces& places,
                                                        std::ostream& out);

}  // namespace tolvane::local_tts
