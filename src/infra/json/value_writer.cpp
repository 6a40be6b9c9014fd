/*
 * Every value goes through put, which stores it at the root or in the innermost open container and
 * returns a reference that stays valid while that container is open, since siblings are added only
 * after it closes.
 */
#include "infra/json/value_writer.hpp"

#include <cmath>

#include "infra/json/number_text.hpp"
#include "infra/json/utf8.hpp"

namespace tolvane::json {

nlohmann::json& ValueWriter::put(nlohmann::json value) {
    if (m_open.empty()) {
        m_root = std::move(value);
        return m_root;
    }
    nlohmann::json& parent = *m_open.back();
    if (parent.is_array()) {
        parent.push_back(std::move(value));
        return parent.back();
    }
    // A repeated key finds the same slot, so the later value replaces the earlier.
    nlohmann::json& slot = parent[m_key];
    slot = std::move(value);
    return slot;
}

void ValueWriter::float32(float value) {
    if (!std::isfinite(value)) return null();
    put(widened_f32(value));
}

void ValueWriter::float64(double value) {
    if (!std::isfinite(value)) return null();
    put(value);
}

void ValueWriter::string(std::string_view value) {
    put(to_valid_utf8(value));
}

void ValueWriter::key(std::string_view key) {
    m_key = to_valid_utf8(key);
}

}  // namespace tolvane::json
