#include "infra/utf8.hpp"

#include "infra/json/utf8.hpp"

namespace tolvane::utf8 {

// The JSON codec already carries the one validating scanner; text files and
// names share it.
bool is_valid(std::string_view bytes) {
    return json::is_valid_utf8(bytes);
}

std::string to_lossy(std::string_view bytes) {
    return json::to_valid_utf8(bytes);
}

}  // namespace tolvane::utf8
