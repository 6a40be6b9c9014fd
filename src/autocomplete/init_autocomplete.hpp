#pragma once
// Start-up's load of the shipped word list into the state: the first of
// <resource_dir>/resources/, <resource_dir>/ and <dev_dir>/resources/ that
// holds "wordfreq_en.tsv" (without a resource folder only the last). It never
// fails: a missing list leaves the state empty, an unreadable one gives an
// empty index; each outcome is one "[autocomplete] " line, on `err` for a
// problem and on `out` for "loaded {n} words".
//
// Threads: the set-up hook's (the event-loop thread, before the loop runs).

#include <filesystem>
#include <optional>
#include <ostream>

#include "autocomplete/autocomplete_state.hpp"

namespace tolvane::autocomplete {

struct WordListPlaces {
    // The installed application's resource folder, when the shell names one.
    std::optional<std::filesystem::path> resource_dir;
    // The source tree's folder, for a development checkout.
    std::filesystem::path dev_dir;
};

// The source folder of this module, fixed at build time.
std::filesystem::path development_dir();

void init_autocomplete(AutocompleteState& state, const WordListPlaces& places, std::ostream& out,
                       std::ostream& err);

// The application's load: the shell names no resource folder, so the list
// comes from the source tree's; the lines go to standard output and error.
void init_application_autocomplete(AutocompleteState& state);

}  // namespace tolvane::autocomplete
