/*
 * Formats one chat turn, copying role and content in exactly as given.
 */
#include "local_llm/chatml.hpp"

#include <fmt/format.h>

namespace tolvane::local_llm {

std::string chatml_turn(std::string_view role, std::string_view content) {
    return fmt::format("<|im_start|>{}\n{}<|im_end|>\n", role, content);
}

}  // namespace tolvane::local_llm
