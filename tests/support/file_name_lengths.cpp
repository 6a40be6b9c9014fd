/*
 * Builds names by byte count rather than by character count, and crosses four scripts with a list
 * of lengths for table tests.
 */
#include "support/file_name_lengths.hpp"

#include <string>

namespace tolvane::testing {

std::string name_of_bytes(std::string_view character, std::size_t bytes,
                          std::string_view extension) {
    // The extension must not be longer than `bytes`, or this unsigned subtraction wraps.
    const std::size_t room = bytes - extension.size();
    std::string name;
    while (name.size() + character.size() <= room) name.append(character);
    // Fills what a whole character no longer fits: 100 bytes of a three-byte character are 33 of
    // them and one "x".
    name.append(room - name.size(), 'x');
    return name.append(extension);
}

std::vector<NamedLength> names_up_to_the_limit(std::string_view extension) {
    struct Script {
        const char* label;
        const char* character;
    };
    // A temporary adds 18 bytes: 237 is the longest name whose temporary fits whole.
    constexpr std::size_t LENGTHS[] = {1, 100, 237, 238, 250, 254, 255};
    constexpr Script SCRIPTS[] = {{"ascii", "a"},
                                  {"latin", "\xC3\xA9"},
                                  {"cjk", "\xE7\xAB\xA0"},
                                  {"emoji", "\xF0\x9F\x8E\xAC"}};
    std::vector<NamedLength> names;
    for (const Script& script : SCRIPTS) {
        for (const std::size_t bytes : LENGTHS) {
            // Leaves at least one byte before the extension: with ".md" the length 1 is skipped.
            if (bytes < extension.size() + 1) continue;
            names.push_back({std::string(script.label) + "_" + std::to_string(bytes),
                             name_of_bytes(script.character, bytes, extension)});
        }
    }
    return names;
}

}  // namespace tolvane::testing
