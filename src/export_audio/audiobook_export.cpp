/*
 * Turns the chosen documents' narration into one audio file. The segments are collected first,
 * then brought to one format if they differ, then joined. For "wav" the join writes the
 * destination itself; for AAC it writes a WAV into a work folder, and the encoder reads that WAV
 * together with a chapter file. Chapters refer to segments by index, so between collecting and
 * reading the chapter marks the segment list may change its paths but not its length or order.
 * Each step hands its error straight back to the caller.
 */
#include "export_audio/audiobook_export.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "audio/aac_encode.hpp"
#include "audio/wav_header.hpp"
#include "audio/wav_normalize.hpp"
#include "export/work_folder.hpp"
#include "export_audio/export_segments.hpp"
#include "export_audio/ffmetadata.hpp"
#include "export_audio/staged_output.hpp"
#include "export_audio/wav_concat.hpp"
#include "infra/atomic_write.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using tolvane::audio::FfmpegSidecar;
using tolvane::audio::WavHeader;

// Per channel of the joined narration.
constexpr std::uint32_t AAC_KBPS_PER_CHANNEL = 96;

enum class OutputFormat { Wav, Aac };

// The match is exact, so "WAV" is refused. "m4a" and "m4b" take the same road from here on.
Result<OutputFormat> output_format(std::string_view format) {
    if (format == "wav") return OutputFormat::Wav;
    if (format == "m4a" || format == "m4b") return OutputFormat::Aac;
    return std::unexpected(
        AppError::invalid_input(fmt::format("Unsupported export format: {}", format)));
}

// False also for documents that gave chapters but no segments, since a pause is only added after a
// narration file that was found.
bool holds_narration(const std::vector<WavSegment>& segments) {
    return std::ranges::any_of(segments, [](const WavSegment& segment) {
        return std::holds_alternative<WavFileSegment>(segment);
    });
}

using Format = std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>;

// A header the join would use: read, with no zero field.
std::optional<Format> usable_format(const fs::path& path) {
    const auto header = tolvane::audio::read_wav_header(path);
    if (!header || header->sample_rate == 0 || header->channels == 0 ||
        header->bits_per_sample == 0) {
        return std::nullopt;
    }
    return Format{header->sample_rate, header->channels, header->bits_per_sample};
}

// When the narration does not share one format, every file that is not
// 44.1 kHz mono 16-bit is converted into the work folder (created on first
// need). Files whose header does not read are left for the join to refuse.
Result<void> convert_mixed_formats(const FfmpegSidecar& ffmpeg, std::vector<WavSegment>& segments,
                                   std::optional<WorkFolder>& work) {
    // Runs parallel to the segments. Silence and files without a usable header keep an empty
    // entry, which the second loop skips; that is why std::get below cannot meet a SilenceSegment.
    std::vector<std::optional<Format>> formats(segments.size());
    std::set<Format> seen;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (const auto* wav = std::get_if<WavFileSegment>(&segments[i])) {
            formats[i] = usable_format(wav->path);
            if (formats[i]) seen.insert(*formats[i]);
        }
    }
    // One shared format needs no conversion, whichever it is: a book entirely in 24 kHz mono stays
    // at 24 kHz.
    if (seen.size() <= 1) return {};
    const Format narration{44100, 1, 16};
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!formats[i] || *formats[i] == narration) continue;
        // The AAC export passes in a folder it already has; the WAV export passes an empty
        // optional and gets one only here.
        if (!work) work.emplace(TRY(WorkFolder::create(ExportKind::Audio)));
        // Numbered by segment index, so no two clips share a name: segment 3 becomes
        // clip_0003.wav. A document chosen twice is converted once for each of its places.
        fs::path converted = *work / fmt::format("clip_{:04}.wav", i);
        auto& wav = std::get<WavFileSegment>(segments[i]);
        TRY(tolvane::audio::normalize_wav_44k(ffmpeg, wav.path, converted));
        // Only the path changes. The segment keeps its index, on which the chapters' first_segment
        // relies.
        wav.path = std::move(converted);
    }
    return {};
}

// The error_code overload reports a failure as a value instead of throwing.
Result<std::int64_t> size_of(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    return static_cast<std::int64_t>(size);
}

Result<ExportAudioResult> export_wav(const FfmpegSidecar& ffmpeg, const ExportAudioInput& input,
                                     ExportSegments collected) {
    // Has to live until the join has read the segments, because converted ones point into this
    // folder.
    std::optional<WorkFolder> work;
    TRY(convert_mixed_formats(ffmpeg, collected.segments, work));
    const ConcatResult joined =
        TRY(concat_wav_segments(collected.segments, input.output_path, EmptyJoin::Refuse));
    return ExportAudioResult{.output_path = input.output_path,
                             .duration_secs = joined.duration_secs,
                             .file_size = static_cast<std::int64_t>(joined.file_size)};
}

Result<ExportAudioResult> export_aac(const FfmpegSidecar& ffmpeg, const ExportAudioInput& input,
                                     ExportSegments collected) {
    // Needed here in any case: it takes the joined WAV and the note about the staged output,
    // besides any converted clips.
    std::optional<WorkFolder> work = TRY(WorkFolder::create(ExportKind::Audio));
    TRY(convert_mixed_formats(ffmpeg, collected.segments, work));
    const fs::path joined_path = *work / "concat.wav";
    const ConcatResult joined =
        TRY(concat_wav_segments(collected.segments, joined_path, EmptyJoin::Refuse));
    // Possible only after the join, which is what knows where each segment begins.
    const std::vector<ChapterMark> chapters = chapter_marks(collected, joined);

    const WorkFolder tags = TRY(WorkFolder::create(ExportKind::Audio));
    const fs::path chapter_file = tags / "chapters.ffmeta";
    TRY(write_file_atomically(chapter_file,
                              build_ffmetadata(input.metadata, chapters, joined.duration_secs)));

    // Read back from the joined file because the join, not the input, settles the channel count.
    // Stereo gives 96 * 2 = 192 kbps.
    const WavHeader header = TRY(tolvane::audio::read_wav_header(joined_path));
    // Declared after the work folder and so destroyed before it: on a failure the temporary is
    // removed while the folder holding its note still exists.
    StagedOutput output = TRY(StagedOutput::reserve(input.output_path, work->path()));
    const tolvane::audio::AacEncodeJob job{
        .wav = joined_path,
        .chapters = chapter_file,
        .cover = input.metadata ? input.metadata->cover_image_path : std::nullopt,
        .bitrate_kbps = AAC_KBPS_PER_CHANNEL * header.channels,
        .output = output.path(),
    };
    // The encoder writes to the temporary path in the job. Nothing appears under the destination's
    // name until the commit below.
    TRY(tolvane::audio::encode_aac(ffmpeg, job, input.output_path, chapters.size()));
    TRY(output.commit());
    // Measured after the commit, since before it the destination is missing or still the earlier
    // file.
    return ExportAudioResult{.output_path = input.output_path,
                             .duration_secs = joined.duration_secs,
                             .file_size = TRY(size_of(input.output_path))};
}

}  // namespace

Result<ExportAudioResult> export_audio(const FfmpegSidecar& ffmpeg, const ExportAudioInput& input) {
    ExportSegments collected = TRY(collect_export_segments(input.project_id, input.file_paths));
    if (!holds_narration(collected.segments)) {
        return std::unexpected(
            AppError::invalid_input("No rendered audio tracks found for the selected files"));
    }
    switch (TRY(output_format(input.format))) {
        case OutputFormat::Wav:
            return export_wav(ffmpeg, input, std::move(collected));
        case OutputFormat::Aac:
            return export_aac(ffmpeg, input, std::move(collected));
    }
    // The switch returns for both enumerators; this line is there for a value outside them.
    return std::unexpected(AppError::internal("unknown output format"));
}

}  // namespace tolvane::export_::audio
