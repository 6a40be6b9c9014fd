#pragma once
// The audiobook export: the rendered narration of the chosen documents, in
// the order given, joined into one file: "wav" (the joined PCM itself) or
// "m4a" / "m4b" (AAC in an MP4 container with one chapter per document, the
// metadata's tags, the genre "Audiobook" and an optional cover).
//
// Narration of mixed formats is first converted to 44.1 kHz mono 16-bit in the
// run's work folder; a book in one format is joined as it lies. Chapter starts
// are read from the join. The output is written under a temporary name beside
// it and renamed once complete, so a failed re-export leaves the earlier file
// whole; work folders are removed whatever the outcome.
//
// Errors: those of collect_export_segments; InvalidInput "No rendered audio
// tracks found for the selected files" (tested before the format),
// "Unsupported export format: {format}"; those of the conversion, of the join
// (which refuses narration of no length) and of encode_aac; IoError when a work folder, the chapter
// file or the output's size fails. Threads: any but the blocking pool's own, where it waits for the
// ffmpeg runs.

#include "audio/ffmpeg_run.hpp"
#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::audio {

Result<ExportAudioResult> export_audio(const tolvane::audio::FfmpegSidecar& ffmpeg,
                                       const ExportAudioInput& input);

}  // namespace tolvane::export_::audio
