#pragma once
// The narration of one paragraph with one speaker's voice: the row goes to
// "rendering", the engine the voice names speaks the text (the zarozav
// engine, or the codec engine for "__clone__"), its WAV is written as the
// row's raw file, the effect chain (or the plain conversion when the project
// has audio enhancement off, or the effects failed) makes the final 44.1 kHz
// file, and the row becomes "rendered" and is returned.
//
// The final file is written under a temporary name and renamed, so a failed
// pass never leaves a broken file under the row. A pass that fell back is
// not passed off as a clean one: the rendered row's error_message says which
// step failed. Any failure after the row went "rendering" is recorded on the
// row ("error" with the returned text, or "Empty audio data received" for
// empty codec output). Two narrations of one paragraph run one after the
// other.
//
// Errors (texts): the AppError display text when the project database cannot
// be opened; the database's message for the row statements; "Speaker not
// found: {}" (SpeakerGone); "Clone voice selected but no reference audio
// configured for this speaker" and "Reference audio not found: {}"
// (VoiceUnusable, lacking the reference audio), "Reference audio must lie in
// the voices folder: {}" (VoiceUnusable); "TTS engine
// not loaded — download models in Settings > Models" (EngineUnavailable); "No
// voice configured for this speaker" (VoiceUnusable); "TTS generation failed:
// {}" with the engine job's text and cause; "TTS generation panicked: {}";
// "TTS engine produced empty audio"; the memory manager's refusal;
// "Fine-tuned voices require MLX (not available on this platform)"
// (VoiceUnusable); the codec job's text and cause; "Codec panicked: {}"; "No
// audio data received from TTS server"; "Failed to create audio dir: {}";
// "Failed to write raw audio file: {}"; "Failed to copy raw audio: {}";
// "Failed to read final audio: {}"; "This paragraph produced no audio" when
// the final file holds no samples (the previous final file is kept). Any
// other failure has the cause Other.
// Log events: target "tts".
// Threads: a waiting command's own thread; the engine jobs run on the blocking pool.

#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "audio_narration/narration_services.hpp"
#include "audio_narration/paragraph_locks.hpp"

namespace tolvane::audio {

NarrationResult<ParagraphAudio> generate_paragraph_tts_inner(const GenerateParagraphTtsInput& input,
                                                             const NarrationServices& services,
                                                             ParagraphLocks& locks);

}  // namespace tolvane::audio
