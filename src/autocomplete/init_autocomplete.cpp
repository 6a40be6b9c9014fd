/*
 * Picks the first existing word list, reads it into entries, builds an index from them and stores
 * both in the state with a single `load`. Problems are written to the streams passed in and not
 * returned. When no list is found it returns before `load`, so the state is left as it was.
 */
#include "autocomplete/init_autocomplete.hpp"

#include <cerrno>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "autocomplete/word_list.hpp"
#include "infra/io_error.hpp"

namespace tolvane::autocomplete {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t READ_BUFFER_BYTES = 8192;

// The order is the order of preference. The development path is added unconditionally, so the
// result is never empty and `paths.back()` is valid in the message below.
std::vector<fs::path> candidates(const WordListPlaces& places) {
    std::vector<fs::path> paths;
    if (places.resource_dir) {
        paths.push_back(*places.resource_dir / "resources" / WORD_LIST_FILE_NAME);
        paths.push_back(*places.resource_dir / WORD_LIST_FILE_NAME);
    }
    paths.push_back(places.dev_dir / "resources" / WORD_LIST_FILE_NAME);
    return paths;
}

}  // namespace

fs::path development_dir() {
    return TOLVANE_AUTOCOMPLETE_DEV_DIR;
}

void init_autocomplete(AutocompleteState& state, const WordListPlaces& places, std::ostream& out,
                       std::ostream& err) {
    const std::vector<fs::path> paths = candidates(places);
    // Points into `paths`, which must therefore stay unchanged while `found` is in use.
    const fs::path* found = nullptr;
    for (const fs::path& path : paths) {
        std::error_code error;
        if (fs::exists(fs::status(path, error))) {
            found = &path;
            break;
        }
    }
    if (found == nullptr) {
        err << "[autocomplete] " << WORD_LIST_FILE_NAME << " not found in resource_dir or "
            << paths.back().string() << "\n";
        return;
    }

    std::vector<WordEntry> entries;
    // Declared before `file` so that it is destroyed after it; the stream uses this memory until
    // it closes. The buffer is also set before `open`, as standard libraries may ignore one set
    // later.
    std::vector<char> buffer(READ_BUFFER_BYTES);
    std::ifstream file;
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // Cleared so that an older error is not reported as this one's cause. If the open fails
    // without setting `errno`, the message falls back to EIO.
    errno = 0;
    file.open(*found, std::ios::binary);
    // A failed open does not return: `entries` stays empty and an empty index is still loaded.
    if (!file) {
        err << "[autocomplete] failed to open frequency list at " << found->string() << ": "
            << IoError::from_os(errno != 0 ? errno : EIO).message() << "\n";
    } else {
        entries = read_word_list(file);
    }

    // `build` takes its entries by value, so this copy leaves `entries` in file order for `load`.
    // The count is taken before the move empties the vector.
    auto index = std::make_shared<const WordIndex>(WordIndex::build(entries));
    const std::size_t count = entries.size();
    state.load(std::move(index), std::move(entries));
    out << "[autocomplete] loaded " << count << " words\n";
}

void init_application_autocomplete(AutocompleteState& state) {
    init_autocomplete(state, {.resource_dir = std::nullopt, .dev_dir = development_dir()},
                      std::cout, std::cerr);
}

}  // namespace tolvane::autocomplete
