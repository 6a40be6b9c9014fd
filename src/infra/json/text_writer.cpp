#include "infra/json/text_writer.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "infra/json/number_text.hpp"
#include "infra/json/utf8.hpp"

namespace tolvane::json {

void TextWriter::separate() {
    if (m_first.empty()) return;
    bool first = m_first.back();
    m_first.back() = false;
    if (m_pretty) {
        m_out += first ? "\n" : ",\n";
        m_out.append(2 * m_first.size(), ' ');
    } else if (!first) {
        m_out += ',';
    }
}

void TextWriter::before_value() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    separate();
}

void TextWriter::close(char bracket) {
    bool empty = m_first.back();
    m_first.pop_back();
    if (m_pretty && !empty) {
        m_out += '\n';
        m_out.append(2 * m_first.size(), ' ');
    }
    m_out += bracket;
}

void TextWriter::null() {
    before_value();
    m_out += "null";
}

void TextWriter::boolean(bool value) {
    before_value();
    m_out += value ? "true" : "false";
}

void TextWriter::integer(std::int64_t value) {
    before_value();
    char buffer[24];
    m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void TextWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    char buffer[24];
    m_out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void TextWriter::float32(float value) {
    before_value();
    if (std::isfinite(value)) {
        append_f32(m_out, value);
    } else {
        m_out += "null";
    }
}

void TextWriter::float64(double value) {
    before_value();
    if (std::isfinite(value)) {
        append_f64(m_out, value);
    } else {
        m_out += "null";
    }
}

void TextWriter::string(std::string_view value) {
    before_value();
    append_quoted(m_out, value);
}

void TextWriter::begin_object() {
    before_value();
    m_out += '{';
    m_first.push_back(true);
}

void TextWriter::key(std::string_view key) {
    separate();
    append_quoted(m_out, key);
    m_out += m_pretty ? ": " : ":";
    m_after_key = true;
}

void TextWriter::end_object() {
    close('}');
}

void TextWriter::begin_array() {
    before_value();
    m_out += '[';
    m_first.push_back(true);
}

void TextWriter::end_array() {
    close(']');
}

void TextWriter::value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::object:
            begin_object();
            for (const auto& [k, v] : value.items()) {
                key(k);
                this->value(v);
            }
            end_object();
            return;
        case Type::array:
            begin_array();
            for (const auto& element : value) this->value(element);
            end_array();
            return;
        case Type::string:
            return string(value.get_ref<const std::string&>());
        case Type::boolean:
            return boolean(value.get<bool>());
        case Type::number_integer:
            return integer(value.get<std::int64_t>());
        case Type::number_unsigned:
            return unsigned_integer(value.get<std::uint64_t>());
        case Type::number_float:
            return float64(value.get<double>());
        default:
            return null();
    }
}

}  // namespace tolvane::json
