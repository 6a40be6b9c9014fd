#pragma once
// Whether a WAV file can serve as a reference recording for voice cloning: at
// most REF_AUDIO_MAX_BYTES, 16-bit integer or 32-bit float samples, 5 to 15
// seconds. Only the header is parsed; no sample is decoded.
//
// Errors, the first failing check's sentence: "File not found." (nothing can
// be read at the path; no kind), and, of the kind InvalidInput, "File is too
// large ({:.1} MB). Maximum is 50 MB.", "Not a valid WAV file. Please select a
// .wav audio file.", "Unsupported format ({rate} Hz sample rate). Please use a
// recording of 8000 to 384000 Hz.", "Unsupported format ({bits}-bit
// Int|Float). Please use 16-bit PCM or 32-bit float WAV.", "Audio is too short ({:.1}s). Minimum is
// 5 seconds.", "Audio is too long ({:.1}s). Maximum is 15 seconds." Threads: any; blocking.

#include <cstdint>
#include <string_view>

#include "audio/media_records.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

inline constexpr std::uint64_t REF_AUDIO_MAX_BYTES = 52'428'800;

KindedResult<RefAudioValidation> validate_ref_audio(std::string_view path);

// The checks of a recording's bytes once they are read (the header, the
// sample format, then the duration), with the same sentences; import_ref_audio
// runs them too, so that nothing validate_ref_audio refuses is ever stored and
// a refused import says why in the same words.
KindedResult<RefAudioValidation> check_ref_audio_bytes(std::string_view bytes);

}  // namespace tolvane::audio
