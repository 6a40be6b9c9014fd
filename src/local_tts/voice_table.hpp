#pragma once
// The voices of the zarozav engine: per voice a table of 510 style rows of
// 256 floats, read from one raw little-endian float file per voice
// ("{name}.bin", exactly 522240 bytes), and the style a synthesis uses: the
// row for its phoneme count, alone or blended with a second voice.
//
// Errors: text. load answers the file system's message when the folder exists
// but cannot be listed, or an entry or a voice file cannot be read; style
// answers "voice not found: {}" and "voice data too short for index {}:
// expected {} floats, got {}". Threads: a table is read-only once loaded and
// may be read from any thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::local_tts {

inline constexpr std::size_t STYLE_LENGTH = 256;
inline constexpr std::size_t STYLE_ROWS = 510;
inline constexpr std::size_t VOICE_FILE_BYTES = STYLE_ROWS * STYLE_LENGTH * sizeof(float);

using StyleVector = std::vector<float>;

// Consecutive groups of 4 bytes as little-endian IEEE floats; a trailing
// shorter group is ignored.
std::vector<float> decode_voice_floats(std::string_view bytes);

class VoiceTable {
public:
    // Every "*.bin" file of `folder`, named after its stem; a file of the wrong
    // size is skipped with a line on `out`. A folder that does not exist
    // gives an empty table.
    static TextResult<VoiceTable> load(const std::filesystem::path& folder, std::ostream& out);

    // Keeps `floats` under `name`, replacing an earlier voice of that name.
    void insert(std::string name, std::vector<float> floats);
    std::size_t size() const { return m_voices.size(); }

    // Row min(phoneme_count, 509) of the voice.
    TextResult<StyleVector> style(std::string_view voice, std::size_t phoneme_count) const;

    // The style of `voice`, blended element by element as
    // mix × ratio + voice × (1 − ratio) when a mix voice is given and the
    // ratio is above 0 (NaN is not); the ratio is not clamped.
    TextResult<StyleVector> mixed_style(std::string_view voice, std::size_t phoneme_count,
                                        std::optional<std::string_view> mix_voice,
                                        float mix_ratio) const;

private:
    struct NameHash : std::hash<std::string_view> {
        using is_transparent = void;
    };
    std::unordered_map<std::string, std::vector<float>, NameHash, std::equal_to<>> m_voices;
};

}  // namespace tolvane::local_tts
