/*
 * Turns a folder of raw float files into an in-memory table and cuts style rows out of it. load
 * decodes each file of the right size and hands it to insert; style then copies one row out, and
 * mixed_style calls style once or twice and blends the results. Since insert takes arrays of any
 * length, style checks the length again on each call.
 */
#include "local_tts/voice_table.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "infra/file_bytes.hpp"
#include "infra/io_error.hpp"
#include "infra/utf8.hpp"

namespace tolvane::local_tts {
namespace {

constexpr std::size_t LAST_ROW = STYLE_ROWS - 1;

std::string io_message(const std::error_code& code) {
    return IoError::from_error_code(code).message();
}

}  // namespace

std::vector<float> decode_voice_floats(std::string_view bytes) {
    std::vector<float> floats(bytes.size() / sizeof(float));
    for (std::size_t i = 0; i < floats.size(); ++i) {
        std::uint32_t word = 0;
        // memcpy, because the bytes of a file carry no alignment for a 32-bit read.
        std::memcpy(&word, bytes.data() + i * sizeof(float), sizeof(float));
        if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
        floats[i] = std::bit_cast<float>(word);
    }
    return floats;
}

TextResult<VoiceTable> VoiceTable::load(const std::filesystem::path& folder, std::ostream& out) {
    VoiceTable table;
    std::error_code code;
    // A model folder without voices still loads; every synthesis then names the missing voice.
    if (!std::filesystem::exists(std::filesystem::status(folder, code))) return table;
    std::filesystem::directory_iterator entries(folder, code);
    if (code) return std::unexpected(io_message(code));
    // A failed increment ends the loop as well, which is why `code` is tested again after it.
    for (const std::filesystem::directory_iterator end; !code && entries != end;
         entries.increment(code)) {
        const std::filesystem::path& path = entries->path();
        if (path.extension() != ".bin") continue;
        std::string name = path.stem().string();
        // A stem that is not UTF-8 is kept as the empty name, so the file is still read and such
        // files share one entry.
        if (!utf8::is_valid(name)) name.clear();
        auto bytes = read_file_bytes(path);
        if (!bytes) return std::unexpected(bytes.error().message());
        if (bytes->size() != VOICE_FILE_BYTES) {
            out << fmt::format("[local_tts] skipping voice {}: expected {} bytes, got {}\n", name,
                               VOICE_FILE_BYTES, bytes->size());
            continue;
        }
        table.insert(std::move(name), decode_voice_floats(*bytes));
    }
    if (code) return std::unexpected(io_message(code));
    return table;
}

void VoiceTable::insert(std::string name, std::vector<float> floats) {
    m_voices.insert_or_assign(std::move(name), std::move(floats));
}

TextResult<StyleVector> VoiceTable::style(std::string_view voice, std::size_t phoneme_count) const {
    const auto found = m_voices.find(voice);
    if (found == m_voices.end()) return std::unexpected(fmt::format("voice not found: {}", voice));
    const std::vector<float>& rows = found->second;
    // 0 phonemes take row 0 and 600 take row 509, whose end is 510 × 256 = 130560, exactly the
    // floats of a full file.
    const std::size_t row = std::min(phoneme_count, LAST_ROW);
    const std::size_t end = (row + 1) * STYLE_LENGTH;
    // A 300-float voice serves row 0, which ends at 256, but not row 1, which ends at 512.
    if (rows.size() < end) {
        return std::unexpected(
            fmt::format("voice data too short for index {}: expected {} floats, got {}", row, end,
                        rows.size()));
    }
    return StyleVector(rows.begin() + static_cast<std::ptrdiff_t>(row * STYLE_LENGTH),
                       rows.begin() + static_cast<std::ptrdiff_t>(end));
}

TextResult<StyleVector> VoiceTable::mixed_style(std::string_view voice, std::size_t phoneme_count,
                                                std::optional<std::string_view> mix_voice,
                                                float mix_ratio) const {
    // `!(ratio > 0)` rather than `ratio <= 0`: a NaN ratio leaves the voice unblended.
    if (!mix_voice || !(mix_ratio > 0.0F)) return style(voice, phoneme_count);
    StyleVector blended = TRY(style(voice, phoneme_count));
    const StyleVector mix = TRY(style(*mix_voice, phoneme_count));
    for (std::size_t i = 0; i < std::min(blended.size(), mix.size()); ++i) {
        // With a ratio of 0.25, a mix value of 4 and a voice value of 8 give 1 + 6 = 7; a ratio of
        // 1 leaves the mix voice alone.
        blended[i] = mix[i] * mix_ratio + blended[i] * (1.0F - mix_ratio);
    }
    return blended;
}

}  // namespace tolvane::local_tts
