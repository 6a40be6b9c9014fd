#pragma once
// metadata.json in the voices folder: each recording's display name by file
// name. Readers take the file as it is; writers change it only through
// update_ref_audio_metadata, one at a time within the process, and each write
// replaces the whole file atomically, so nobody sees half a file.
//
// A file that exists but cannot be read or parsed counts as empty. Before the
// next write replaces it, it is moved aside as "metadata.json.unreadable-<id>"
// so that its members are never lost to an empty map.
// Threads: any; blocking.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::audio {

struct RefAudioMeta {
    std::string display_name;
    // Never set here; kept through renames and written back.
    std::optional<std::string> conds_file;
};
BOOST_DESCRIBE_STRUCT(RefAudioMeta, (), (display_name, conds_file))

constexpr auto json_record(std::type_identity<RefAudioMeta>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("conds_file", json::Flag::SkipIfAbsent));
}

using RefAudioMetadata = std::map<std::string, RefAudioMeta>;

std::filesystem::path ref_audio_metadata_path();

// Never fails: a missing, unreadable or unparsable file gives an empty map.
RefAudioMetadata load_ref_audio_metadata();

// Reads the map, lets `change` edit it and writes it back, under the
// process's metadata lock. A failed write is ignored: the recordings are still
// listed, under their short names.
void update_ref_audio_metadata(const std::function<void(RefAudioMetadata&)>& change);

}  // namespace tolvane::audio
