#pragma once
// The square JPEG thumbnail beside each shot still ("{id}.thumb.jpg"), and
// the backfill that writes the missing ones. Both block on image work: run
// them on the blocking pool.
//
// Threads: any.

#include <cstdint>
#include <filesystem>
#include <span>

#include "infra/result.hpp"

namespace tolvane::imagegen {

// Thumbnails are at most this many pixels a side.
inline constexpr std::uint32_t THUMBNAIL_MAX_SIDE = 384;

// Writes the centre square of the still (its shorter side, at most 384, JPEG
// quality 80) over the still's thumbnail path, through a temporary in the
// same folder. Errors: InvalidInput "could not decode the render ({})",
// InternalError "failed to encode thumbnail: {}", the IoError of the write;
// a failure leaves no temporary and any old thumbnail untouched.
Result<void> write_generation_thumbnail(std::span<const std::uint8_t> still_bytes,
                                        const std::filesystem::path& still);

// As above; a failure is logged as a warning (target storyboard_shot_imagegen)
// and never reaches the caller, whose render stands without it.
void write_thumbnail_best_effort(std::span<const std::uint8_t> still_bytes,
                                 const std::filesystem::path& still);

// For every "*.png" in the shot folders of this shots folder whose thumbnail
// is missing, writes it; returns how many were written. Unreadable folders
// are skipped and per-file failures logged; it never fails and never opens
// the database.
std::uint32_t backfill_generation_thumbnails(const std::filesystem::path& shots_dir);

}  // namespace tolvane::imagegen
