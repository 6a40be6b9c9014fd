#pragma once
// The one join of narration: WAV files and silences, in order, into one
// integer PCM WAV file (44-byte header, then every input's sample bytes and
// the silences as zero bytes). Nothing is decoded or resampled: every usable
// input must share the first usable input's rate, channels and sample width.
// Samples are copied file to file by the kernel where the file system can,
// else through one 64 KiB buffer, so memory does not grow with the length of
// the narration.
//
// Inputs: a header with a 0 rate, channel count or width is corrupt and left
// out (one "[AudioExport] Skipping corrupt WAV (0Hz/0ch/0bit): {path}" line on
// standard error), unless every input is; a source shorter on disk than its
// data chunk declares is filled with silence up to the declared length, so the
// header always tells the truth.
//
// Errors, all found before anything is written: read_wav_header's own for an
// input it cannot read; InvalidInput "No audio tracks to export" (no WAV
// entry), "All WAV segments have corrupt headers (0Hz/0ch/0bit): {paths}",
// "WAV format mismatch in {path}: expected {}Hz/{}ch/{}bit, got
// {}Hz/{}ch/{}bit", "Could not find data chunk in WAV file: {path}", and the
// refusals of a format without whole bytes per frame, of floating-point
// samples and of a join too long for the 32-bit header; with EmptyJoin::Refuse,
// "The narration of the selected files has no length. Generate its audio
// again, then export." for a join of no length. While writing: IoError
// with the OS error. The output is written under a temporary name beside it
// and renamed when complete, so a failure leaves an earlier file whole.
// Threads: any; blocking file work on the calling thread.

#include <cstdint>
#include <filesystem>
#include <span>
#include <variant>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::export_::audio {

struct WavFileSegment {
    std::filesystem::path path;
};

struct SilenceSegment {
    double secs = 0;
};

using WavSegment = std::variant<WavFileSegment, SilenceSegment>;

// Where an input segment begins in the output: its offset among the sample
// bytes (the file offset less the 44-byte header) and that point in seconds.
struct SegmentStart {
    std::uint64_t data_offset = 0;
    double secs = 0;
};

struct ConcatResult {
    // The sample bytes over the byte rate: the real length of the joined audio.
    double duration_secs = 0;
    // The written file's size, from the file system.
    std::uint64_t file_size = 0;
    // One per input segment, in input order; a skipped input begins where the next one does.
    std::vector<SegmentStart> segment_starts;
};

// Whether a join with no samples and no silence is written or refused.
enum class EmptyJoin { Write, Refuse };

Result<ConcatResult> concat_wav_segments(std::span<const WavSegment> segments,
                                         const std::filesystem::path& output,
                                         EmptyJoin empty = EmptyJoin::Write);

}  // namespace tolvane::export_::audio
