#pragma once
// The shared reference recordings for voice cloning: the voices folder of the
// data directory, named by random ids, with their display names in
// metadata.json (ref_audio_metadata.hpp), and the folder for temporary
// preview files beside it.
//
// Errors are the system's own texts, each ending in the OS error text:
// import "failed to create voices dir: {}" or "failed to copy ref audio: {}"
// (also for a source larger than REF_AUDIO_MAX_BYTES: "file is larger than
// 52428800 bytes"), and for a source that validate_ref_audio refuses, refused
// before anything is written, that refusal's sentence alone
// (ref_audio_validation.hpp); list "failed to read voices dir: {}"; the preview folder
// "failed to create audio_preview dir: {}", which carries Rejection::FULL_DISK_RECORD
// (and no kind) when a full disk (ENOSPC or EDQUOT) caused it. Nothing here logs.
// Threads: any; blocking.

#include <string>
#include <string_view>
#include <vector>

#include "audio/media_records.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

// Copies the WAV file at `source` into the voices folder as "<uuid>.<its
// extension>" ("wav" when it has none), written whole or not at all, and records its file stem
// ("voice" when it has none) as the display name. Gives the new file name.
TextResult<std::string> import_ref_audio(std::string_view source);

// The folder's ".wav" files (exactly that extension), by display name in byte
// order, files without a member under the first 8 characters of their name.
// A voices folder that does not exist gives an empty list.
TextResult<std::vector<RefAudioInfo>> list_ref_audios();

// Sets the display name, keeping the member's condsFile; the folder is not
// consulted.
void rename_ref_audio(std::string_view filename, std::string_view display_name);

// A name with "/" or "\" unchanged, a bare name inside the voices folder.
std::string resolve_ref_audio_path(std::string_view filename);

// Creates audio_preview under the data directory when missing.
KindedResult<std::string> get_audio_preview_dir();

}  // namespace tolvane::audio
