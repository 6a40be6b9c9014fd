/*
 * Writes the text from which ffmpeg takes an audiobook's tags and chapters. Global tags come
 * first, because lines after a [CHAPTER] header belong to that chapter. Titles and tag values pass
 * through the escaping, times through the conversion to milliseconds.
 */
#include "export_audio/ffmetadata.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace tolvane::export_::audio {
namespace {

// Whole milliseconds, the fraction dropped; negative or not a number gives 0.
std::uint64_t milliseconds(double secs) {
    const double ms = secs * 1000;
    // Written as a negation so that not-a-number, which fails every comparison, also ends up here.
    if (!(ms > 0)) return 0;
    // The limit is 2^64. Casting a double of that size or more to uint64_t is undefined, so it is
    // capped first.
    if (ms >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(ms);
}

void append_tag(std::string& out, std::string_view key, const std::optional<std::string>& value) {
    // An absent value writes no line, whereas an empty one writes the key with nothing after "=".
    if (value) out += fmt::format("{}={}\n", key, escape_ffmetadata(*value));
}

}  // namespace

std::string escape_ffmetadata(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // An unescaped line feed would end the value early. "Q=A; B" becomes "Q\=A\; B".
        if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n' || c == '\r') out += '\\';
        out += c;
    }
    return out;
}

std::string build_ffmetadata(const std::optional<AudiobookMetadata>& metadata,
                             std::span<const ChapterMark> chapters, double total_secs) {
    std::string out = ";FFMETADATA1\n";
    if (metadata) {
        append_tag(out, "title", metadata->title);
        append_tag(out, "artist", metadata->author);
        append_tag(out, "album", metadata->book_title);
    }
    out += "genre=Audiobook\n";
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const std::uint64_t start = milliseconds(chapters[i].start);
        const double end_secs = i + 1 < chapters.size() ? chapters[i + 1].start : total_secs;
        // With starts at 0 and 12.3456 s, the first chapter gets START=0 and END=12345, and the
        // second begins at the same 12345.
        const std::uint64_t end = std::max(start, milliseconds(end_secs));
        out += fmt::format("\n[CHAPTER]\nTIMEBASE=1/1000\nSTART={}\nEND={}\ntitle={}\n", start, end,
                           escape_ffmetadata(chapters[i].title));
    }
    return out;
}

}  // namespace tolvane::export_::audio
