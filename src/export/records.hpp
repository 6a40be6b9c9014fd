#pragma once
// The export records that cross the interface, with camelCase keys: the
// storyboard video export (its input, progress and result), the documents
// offered for narrated-audio export with their tracks, the audio, PDF and zip
// exports' inputs and results. (`export` is a keyword, hence `export_`.)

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

// Encoder settings; whatever is not given takes its default when the export
// resolves it.
struct VideoExportOptions {
    // Default 1920 by 1080, each rounded down to an even number (yuv420p).
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    // Default 30.
    std::optional<std::uint32_t> fps;
    // How long a shot without narration is held; default 4.0.
    std::optional<double> default_shot_secs;
    // Not given: the best H.264 encoder the ffmpeg sidecar offers.
    std::optional<std::string> video_codec;
    // Default "aac".
    std::optional<std::string> audio_codec;
};
BOOST_DESCRIBE_STRUCT(VideoExportOptions, (),
                      (width, height, fps, default_shot_secs, video_codec, audio_codec))

constexpr auto json_record(std::type_identity<VideoExportOptions>) {
    return json::record({.casing = json::Casing::Camel});
}

// One narration clip in a shot's paragraph range.
struct StoryboardVideoClip {
    // Resolved as the audio editor resolves it for playback.
    std::string audio_file_path;
    // Not given or 0 inserts no gap.
    std::optional<double> pause_after_secs;
};
BOOST_DESCRIBE_STRUCT(StoryboardVideoClip, (), (audio_file_path, pause_after_secs))

constexpr auto json_record(std::type_identity<StoryboardVideoClip>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("pause_after_secs", json::Flag::KeyOptional));
}

// One shot of the animatic: its chosen image and its narration in order.
struct StoryboardVideoShot {
    // Authoritative; resolved to its PNG on disk.
    std::string chosen_generation_id;
    // The second image of a start/end pair, sharing the shot's hold time.
    std::optional<std::string> end_generation_id;
    // Where the switch lands, from the start of the shot's hold; wins over the ratio.
    std::optional<double> end_switch_secs;
    // Fallback for older interfaces; not given means 0.5.
    std::optional<double> end_switch_ratio;
    std::vector<StoryboardVideoClip> clips;
};
BOOST_DESCRIBE_STRUCT(StoryboardVideoShot, (),
                      (chosen_generation_id, end_generation_id, end_switch_secs, end_switch_ratio,
                       clips))

constexpr auto json_record(std::type_identity<StoryboardVideoShot>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel},
                        json::field("end_generation_id", Flag::KeyOptional),
                        json::field("end_switch_secs", Flag::KeyOptional),
                        json::field("end_switch_ratio", Flag::KeyOptional));
}

struct ExportStoryboardVideoInput {
    std::string project_id;
    // Absolute, chosen by the user.
    std::string output_path;
    // In playback order.
    std::vector<StoryboardVideoShot> shots;
    std::optional<VideoExportOptions> options;
    // Echoed on every progress event of this export.
    std::optional<std::string> run_id;
};
BOOST_DESCRIBE_STRUCT(ExportStoryboardVideoInput, (),
                      (project_id, output_path, shots, options, run_id))

constexpr auto json_record(std::type_identity<ExportStoryboardVideoInput>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel}, json::field("options", Flag::KeyOptional),
                        json::field("run_id", Flag::KeyOptional));
}

struct ExportStoryboardVideoResult {
    std::string output_path;
    double duration_secs = 0;
    // Stills that made it into the video.
    std::uint64_t shot_count = 0;
    // Shots none of whose images resolved on disk.
    std::uint64_t skipped_count = 0;
    // One sentence per silent degradation; always written, empty on a clean export.
    std::vector<std::string> notes;
};
BOOST_DESCRIBE_STRUCT(ExportStoryboardVideoResult, (),
                      (output_path, duration_secs, shot_count, skipped_count, notes))

constexpr auto json_record(std::type_identity<ExportStoryboardVideoResult>) {
    return json::record({.casing = json::Casing::Camel},
                        json::field("notes", json::Flag::Optional));
}

// The payload of "video-export-progress".
struct VideoExportProgress {
    // "preparing", "audio", "encoding" or "done".
    std::string stage;
    // 0 to 100, or -1.0 when it cannot be told.
    double percent = 0;
    std::optional<std::string> message;
    // The input's `runId`, when the caller sent one.
    std::optional<std::string> run_id;
};
BOOST_DESCRIBE_STRUCT(VideoExportProgress, (), (stage, percent, message, run_id))

constexpr auto json_record(std::type_identity<VideoExportProgress>) {
    using json::Flag;
    return json::record({.casing = json::Casing::Camel}, json::field("message", Flag::SkipIfAbsent),
                        json::field("run_id", Flag::SkipIfAbsent));
}

// Audiobook tags of the AAC/M4B export, written as iTunes-style metadata.
struct AudiobookMetadata {
    std::optional<std::string> title;
    // Written as the artist tag.
    std::optional<std::string> author;
    // Written as the album tag.
    std::optional<std::string> book_title;
    std::optional<std::string> cover_image_path;
};
BOOST_DESCRIBE_STRUCT(AudiobookMetadata, (), (title, author, book_title, cover_image_path))

constexpr auto json_record(std::type_identity<AudiobookMetadata>) {
    return json::record({.casing = json::Casing::Camel});
}

// The rendered narration of the chosen documents, joined into one file.
struct ExportAudioInput {
    std::string project_id;
    std::vector<std::string> file_paths;
    std::string output_path;
    // "wav", "m4a" or "m4b".
    std::string format;
    std::optional<AudiobookMetadata> metadata;
};
BOOST_DESCRIBE_STRUCT(ExportAudioInput, (), (project_id, file_paths, output_path, format, metadata))

constexpr auto json_record(std::type_identity<ExportAudioInput>) {
    return json::record({.casing = json::Casing::Camel});
}

struct ExportAudioResult {
    std::string output_path;
    double duration_secs = 0;
    std::int64_t file_size = 0;
};
BOOST_DESCRIBE_STRUCT(ExportAudioResult, (), (output_path, duration_secs, file_size))

constexpr auto json_record(std::type_identity<ExportAudioResult>) {
    return json::record({.casing = json::Casing::Camel});
}

struct ExportPdfInput {
    std::string project_id;
    std::vector<std::string> file_paths;
    std::string output_path;
    std::optional<std::string> title;
};
BOOST_DESCRIBE_STRUCT(ExportPdfInput, (), (project_id, file_paths, output_path, title))

constexpr auto json_record(std::type_identity<ExportPdfInput>) {
    return json::record({.casing = json::Casing::Camel});
}

struct ExportPdfResult {
    std::string output_path;
    std::uint64_t page_count = 0;
    std::int64_t file_size = 0;
};
BOOST_DESCRIBE_STRUCT(ExportPdfResult, (), (output_path, page_count, file_size))

constexpr auto json_record(std::type_identity<ExportPdfResult>) {
    return json::record({.casing = json::Casing::Camel});
}

// The zip export of project files.
struct ExportFilesInput {
    std::string project_id;
    std::vector<std::string> file_paths;
    std::string output_path;
};
BOOST_DESCRIBE_STRUCT(ExportFilesInput, (), (project_id, file_paths, output_path))

constexpr auto json_record(std::type_identity<ExportFilesInput>) {
    return json::record({.casing = json::Casing::Camel});
}

struct ExportFilesResult {
    std::string output_path;
    std::uint64_t file_count = 0;
    std::int64_t file_size = 0;
};
BOOST_DESCRIBE_STRUCT(ExportFilesResult, (), (output_path, file_count, file_size))

constexpr auto json_record(std::type_identity<ExportFilesResult>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::export_
