#pragma once
// The account's half of the cloud speech command: the audio of one text,
// fetched with the stored access token and, when any request of the job was
// answered 401, once more as a whole new job after a token refresh. The
// narration module files the audio in the project.
//
// Errors (texts): run_tts_job's texts (tts_job.hpp) of the job that failed
// last; "Authentication failed" when the refresh ends Unauthorized or
// Transient; the refresh's own error text; "No audio data received from TTS
// server" for an empty answer. A missing or unreadable token store sends the
// job without a token, and its error is dropped.
// Threads: any but the main thread; blocks for the jobs and the refresh.

#include <string>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "auth/records.hpp"
#include "auth/tts_job.hpp"
#include "infra/result.hpp"

namespace tolvane::auth {

TextResult<std::string> fetch_cloud_speech(AuthState& state, const GenerateTtsInput& input,
                                           const AccountPlaces& places,
                                           const TtsLimits& limits = {});

}  // namespace tolvane::auth
