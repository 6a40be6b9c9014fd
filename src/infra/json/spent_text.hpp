#pragma once
// A text that is read once and dropped after, as the arguments of a call are
// once decoded into the values its command takes. While the reader decodes a
// long string of it, it gives the memory under what it has passed back to the
// system, so that the text and its decoded values are not held in full side
// by side. Those stretches then read as zero bytes. They lie inside strings,
// where no line ends, so the positions of errors are counted as before; and
// the text can be made whole again for a second reading, with the same
// structure and positions, its spent stretches filled with filler.
//
// Only memory of the text's own (an allocated std::string that outlives the
// reading) may be spent. Threads: one reader at a time.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::json {

class SpentText {
public:
    // How much of a string the reader passes before it spends it.
    static constexpr std::size_t STEP_BYTES = std::size_t{1} << 20;

    // Called by the reader: `text`[from, to) lies inside one string, starts and
    // ends between two characters, and is never read again. The whole pages in
    // it go back to the system.
    void spend(std::string_view text, std::size_t from, std::size_t to);

    bool any() const { return !m_stretches.empty(); }

    // Puts filler in every spent stretch of `text`, the text that was read: it
    // is again the JSON it was, but for what those strings hold.
    void fill(std::string& text) const;

private:
    struct Stretch {
        std::size_t from;
        std::size_t to;
    };
    std::vector<Stretch> m_stretches;
};

}  // namespace tolvane::json
