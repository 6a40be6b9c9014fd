#pragma once
// The chapter and tag file of an audiobook, in ffmpeg's FFMETADATA1 text
// format: the optional title, artist and album tags, the genre "Audiobook",
// then one [CHAPTER] per mark in whole milliseconds. Pure; any thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/records.hpp"

namespace tolvane::export_::audio {

// One chosen document's chapter: its title and where it begins, in seconds.
struct ChapterMark {
    std::string title;
    double start = 0;
};

// Every "=", ";", "#", backslash, line feed and carriage return preceded by a backslash.
std::string escape_ffmetadata(std::string_view value);

// A chapter ends where the next begins, the last at `total_secs`; an end
// before its start is raised to the start.
std::string build_ffmetadata(const std::optional<AudiobookMetadata>& metadata,
                             std::span<const ChapterMark> chapters, double total_secs);

}  // namespace tolvane::export_::audio
