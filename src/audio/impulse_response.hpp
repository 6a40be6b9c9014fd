#pragma once
// The shipped room impulse responses of the reverb presets, looked up in the
// installed resource folder and, for a development checkout, in this module's
// source folder.
//
// Errors: none; a preset without an existing file gives nullopt.
// Threads: any (it only looks at the file system).

#include <filesystem>
#include <optional>
#include <string_view>

namespace tolvane::audio {

struct ImpulseResponsePlaces {
    // The installed application's resource folder, when the shell names one.
    std::optional<std::filesystem::path> resource_dir;
    // The folder holding resources/impulse-responses in a development checkout.
    std::filesystem::path dev_dir;
};

// This module's source folder, fixed at build time.
std::filesystem::path impulse_response_dev_dir();

// The file name of a preset ("small-room.wav", ...), nullopt for "none".
// Names are compared exactly; any unknown one is the medium room.
std::optional<std::string_view> impulse_response_file_name(std::string_view preset);

// The first existing file of <resource_dir>/resources/impulse-responses/,
// <resource_dir>/impulse-responses/ and <dev_dir>/resources/impulse-responses/.
std::optional<std::filesystem::path> resolve_impulse_response(const ImpulseResponsePlaces& places,
                                                              std::string_view preset);

}  // namespace tolvane::audio
