#pragma once
// The export manifests that cross the interface, with camelCase keys: the
// documents offered for narrated-audio export with their tracks, and the
// documents offered for PDF export. (`export` is a keyword, hence `export_`.)

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::export_ {

// One paragraph's audio offered for export; absent path and durations are left out.
struct ExportableTrack {
    std::string paragraph_id;
    std::optional<std::string> audio_file_path;
    std::optional<double> duration_secs;
    std::optional<double> pause_after_secs;
    std::string status;
};
BOOST_DESCRIBE_STRUCT(ExportableTrack, (),
                      (paragraph_id, audio_file_path, duration_secs, pause_after_secs, status))

constexpr auto json_record(std::type_identity<ExportableTrack>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel},
                        json::field("audio_file_path", Flag::SkipIfAbsent),
                        json::field("duration_secs", Flag::SkipIfAbsent),
                        json::field("pause_after_secs", Flag::SkipIfAbsent));
}

// One document and its tracks; "tracks" is written also when empty.
struct ExportableFile {
    std::string file_path;
    std::string file_name;
    std::string chapter_name;
    std::int32_t chapter_order = 0;
    std::vector<ExportableTrack> tracks;
    double total_duration_secs = 0;
    bool has_audio = false;
    std::uint64_t track_count = 0;
};
BOOST_DESCRIBE_STRUCT(ExportableFile, (),
                      (file_path, file_name, chapter_name, chapter_order, tracks,
                       total_duration_secs, has_audio, track_count))

constexpr auto json_record(std::type_identity<ExportableFile>) {
    return json::record({.casing = json::Casing::Camel});
}

// One document offered for PDF export.
struct PdfExportableFile {
    std::string file_path;
    std::string file_name;
    std::uint64_t word_count = 0;
    std::string file_type;
};
BOOST_DESCRIBE_STRUCT(PdfExportableFile, (), (file_path, file_name, word_count, file_type))

constexpr auto json_record(std::type_identity<PdfExportableFile>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::export_
