/*
 * Releases the memory pages under text already read and records the stretches, so that they can be
 * overwritten with filler later.
 */
#include "infra/json/spent_text.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tolvane::json {

void SpentText::spend(std::string_view text, std::size_t from, std::size_t to) {
    static const auto PAGE = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(text.data() + from);
    const auto last = reinterpret_cast<std::uintptr_t>(text.data() + to);
    // Rounded inwards, so that no byte outside the range is lost: with pages of 4096 bytes,
    // addresses 5000 to 13000 release 8192 to 12288.
    const std::uintptr_t begin = (first + PAGE - 1) / PAGE * PAGE;
    const std::uintptr_t end = last / PAGE * PAGE;
    // The memory stays mapped and the text's own; only its pages' contents go.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    // Touching stretches are joined, so a string spent step by step stays one entry.
    if (!m_stretches.empty() && m_stretches.back().to == from) {
        m_stretches.back().to = to;
    } else {
        m_stretches.push_back({from, to});
    }
}

void SpentText::fill(std::string& text) const {
    for (const Stretch& stretch : m_stretches) {
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(stretch.from),
                  text.begin() + static_cast<std::ptrdiff_t>(stretch.to), 'x');
    }
}

}  // namespace tolvane::json
