/*
 * Declares the JSON records for starting, reading and deleting a file's narration and for
 * upserting speakers. The narration requests name a file by project_id and file_path, and
 * NarrationResult gathers the job state, the paragraphs and the speakers in one answer. A
 * json_record overload lists just the members that may be missing; the ones it leaves out have no
 * default declared.
 */
#pragma once
// The narration routes' records (/v1/narration, /v1/narration/jobs,
// /v1/narration/speakers): the bodies the sidecar sends and the answers the
// application gives, one declaration for both programs.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "mcp_wire/records/narration_paragraph.hpp"
#include "mcp_wire/records/record_rules.hpp"

namespace tolvane::wire {

struct NarrateFileParams {
    std::string project_id;
    std::string file_path;
    std::string speaker_id;
    // Unset leaves the key out, while an engaged empty list is written as a list, so a caller with
    // nothing selected has to choose between two different requests.
    std::optional<std::vector<std::string>> paragraph_ids;
    bool force = false;
};
BOOST_DESCRIBE_STRUCT(NarrateFileParams, (),
                      (project_id, file_path, speaker_id, paragraph_ids, force))
constexpr auto json_record(std::type_identity<NarrateFileParams>) {
    // A body without force reads as false, so forcing has to be asked for outright.
    return json::record(TOOL_RECORD, absent_ok("paragraph_ids"), defaulted("force"));
}

// Also the query of GET /v1/narration.
struct GetNarrationParams {
    std::string project_id;
    std::string file_path;
};
BOOST_DESCRIBE_STRUCT(GetNarrationParams, (), (project_id, file_path))

struct DeleteNarrationParams {
    std::string project_id;
    std::string file_path;
    // Keep unset and empty apart: turning an empty selection into nullopt drops the key and
    // changes which delete is requested.
    std::optional<std::vector<std::string>> paragraph_ids;
};
BOOST_DESCRIBE_STRUCT(DeleteNarrationParams, (), (project_id, file_path, paragraph_ids))
constexpr auto json_record(std::type_identity<DeleteNarrationParams>) {
    return json::record(TOOL_RECORD, absent_ok("paragraph_ids"));
}

struct NarrationJobResult {
    std::string status;
    // The counts are unsigned, so compare before subtracting: 2 - 3 gives 18446744073709551615,
    // not -1.
    std::uint64_t total = 0;
    std::uint64_t queued = 0;
    std::uint64_t skipped_rendered = 0;
    std::uint64_t skipped_in_progress = 0;
};
BOOST_DESCRIBE_STRUCT(NarrationJobResult, (),
                      (status, total, queued, skipped_rendered, skipped_in_progress))
constexpr auto json_record(std::type_identity<NarrationJobResult>) {
    // Only skipped_in_progress may be missing, and it then reads as 0.
    return json::record(TOOL_RECORD, defaulted("skipped_in_progress"));
}

struct NarrationJobError {
    std::string error_code;
    std::string message;
};
BOOST_DESCRIBE_STRUCT(NarrationJobError, (), (error_code, message))

struct NarrationSpeaker {
    std::string id;
    std::string name;
    std::optional<std::string> voice;
};
BOOST_DESCRIBE_STRUCT(NarrationSpeaker, (), (id, name, voice))
constexpr auto json_record(std::type_identity<NarrationSpeaker>) {
    // A missing voice stays nullopt; no fallback voice is put in its place here.
    return json::record(TOOL_RECORD, absent_ok("voice"));
}

struct NarrationResult {
    bool running = false;
    std::optional<NarrationJobError> job_error;
    std::vector<NarrationParagraph> paragraphs;
    std::vector<NarrationSpeaker> speakers;
    bool tts_enabled = false;
};
BOOST_DESCRIBE_STRUCT(NarrationResult, (), (running, job_error, paragraphs, speakers, tts_enabled))
constexpr auto json_record(std::type_identity<NarrationResult>) {
    // An answer with just running set to true decodes to empty lists, no job_error and tts_enabled
    // false. A false tts_enabled may therefore mean that the flag was not sent.
    return json::record(TOOL_RECORD, absent_ok("job_error"), defaulted("paragraphs"),
                        defaulted("speakers"), defaulted("tts_enabled"));
}

struct DeleteNarrationResult {
    // A count, although DeletedResult uses the same key for a boolean; the two answers are not
    // interchangeable.
    std::uint64_t deleted = 0;
};
BOOST_DESCRIBE_STRUCT(DeleteNarrationResult, (), (deleted))

struct UpsertSpeakerParams {
    std::string project_id;
    std::optional<std::string> speaker_id;
    std::string name;
    std::optional<std::string> voice;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(UpsertSpeakerParams, (), (project_id, speaker_id, name, voice, speed))
constexpr auto json_record(std::type_identity<UpsertSpeakerParams>) {
    // name has no leave to be missing, so it goes with an upsert whether or not speaker_id is
    // given.
    return json::record(TOOL_RECORD, absent_ok("speaker_id"), absent_ok("voice"),
                        absent_ok("speed"));
}

// Keyed speaker_id and carrying speed, where NarrationSpeaker is keyed id and has no speed.
struct SpeakerResult {
    std::string speaker_id;
    std::string name;
    std::optional<std::string> voice;
    std::optional<double> speed;
};
BOOST_DESCRIBE_STRUCT(SpeakerResult, (), (speaker_id, name, voice, speed))
constexpr auto json_record(std::type_identity<SpeakerResult>) {
    return json::record(TOOL_RECORD, absent_ok("voice"), absent_ok("speed"));
}

}  // namespace tolvane::wire
