#pragma once
// The cloud speech command from end to end: the audio of the input's text
// from the cloud service (auth/cloud_speech.hpp), filed as an audio file of
// the project under the speaker's name ("Unknown" when the name cannot be
// read). The audio bytes never leave the native side; the interface gets the
// new record and plays its file.
//
// Errors (texts): those of fetch_cloud_speech; the AppError display text when
// the file or its row cannot be saved ("I/O error: …", "Database error: …",
// "Not found: …"), the file then left in the audio folder.
// Threads: any but the main thread; blocks for the job.

#include "audio/records.hpp"
#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/tts_job.hpp"
#include "infra/result.hpp"

namespace tolvane::audio {

TextResult<AudioFile> generate_cloud_speech(auth::AuthState& state,
                                            const auth::GenerateTtsInput& input,
                                            const auth::AccountPlaces& places,
                                            const auth::TtsLimits& limits = {});

}  // namespace tolvane::audio
