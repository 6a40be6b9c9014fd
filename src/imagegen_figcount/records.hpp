#pragma once
// The figure-count gate's records, with camelCase keys: the exhausted-gate
// notice and the download progress (typed-event payloads) and the gate's
// status. Every key is written, null included.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"

namespace tolvane::imagegen::figcount {

// Sent once per generation when every attempt was counted and every count
// mismatched. The gate stays fail-open: the notice reports, it never blocks.
// Exactly one of `shotId` and `assetVersionId` is set.
struct FigcountGateNotice {
    // The row whose kept image is suspect.
    std::string generation_id;
    std::optional<std::string> shot_id;
    std::optional<std::string> asset_version_id;
    // The shot's cast size, or 0 for a location plate.
    std::uint32_t expected = 0;
    // One count per attempt, in dispatch order.
    std::vector<std::uint32_t> attempt_counts;
    // States what failed, never a cause.
    std::string message;
};
BOOST_DESCRIBE_STRUCT(FigcountGateNotice, (),
                      (generation_id, shot_id, asset_version_id, expected, attempt_counts, message))

constexpr auto json_record(std::type_identity<FigcountGateNotice>) {
    return json::record({.casing = json::Casing::Camel});
}

// What the models section of Settings shows about the gate.
struct FigcountStatus {
    // Both detector files at their exact published sizes (sizes only).
    bool installed = false;
    // The persisted switch; the gate is off while `installed` is false.
    bool enabled = false;
    std::string path;
    // 0 while the files are missing.
    std::uint64_t bytes_total = 0;
    // Set when this build cannot verify a download: the sentence that says why.
    std::optional<std::string> unavailable_reason;
};
BOOST_DESCRIBE_STRUCT(FigcountStatus, (),
                      (installed, enabled, path, bytes_total, unavailable_reason))

constexpr auto json_record(std::type_identity<FigcountStatus>) {
    return json::record({.casing = json::Casing::Camel});
}

// Progress of one model download run, overall across all files.
struct FigcountDownloadProgress {
    std::string file;
    // 1-based.
    std::uint32_t file_index = 0;
    std::uint32_t file_count = 0;
    // percent x totalBytes / 100, in integer arithmetic; not counted.
    std::uint64_t downloaded_bytes = 0;
    // Sum of the pinned sizes.
    std::uint64_t total_bytes = 0;
    std::uint8_t percent = 0;
};
BOOST_DESCRIBE_STRUCT(FigcountDownloadProgress, (),
                      (file, file_index, file_count, downloaded_bytes, total_bytes, percent))

constexpr auto json_record(std::type_identity<FigcountDownloadProgress>) {
    return json::record({.casing = json::Casing::Camel});
}

}  // namespace tolvane::imagegen::figcount
