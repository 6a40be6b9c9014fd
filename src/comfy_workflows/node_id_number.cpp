#include "comfy_workflows/node_id_number.hpp"

#include <charconv>

namespace tolvane::imagegen::comfy {

std::optional<std::uint64_t> node_id_number(std::string_view id) {
    if (id.starts_with('+')) id.remove_prefix(1);
    // from_chars alone would take a leading "-" or stop early on "12a".
    if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
    if (error != std::errc{} || end != id.data() + id.size()) return std::nullopt;
    return value;
}

}  // namespace tolvane::imagegen::comfy
