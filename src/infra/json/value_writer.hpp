#pragma once
// Builds an nlohmann::json value with the same content the text writer would
// write: valid UTF-8 only, non-finite floats as null, 32-bit floats by their
// shortest text.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "infra/json/writer.hpp"

namespace tolvane::json {

class ValueWriter final : public Writer {
public:
    explicit ValueWriter(nlohmann::json& out) : m_root(out) {}

    void null() override { put(nullptr); }
    void boolean(bool value) override { put(value); }
    void integer(std::int64_t value) override { put(value); }
    void unsigned_integer(std::uint64_t value) override { put(value); }
    void float32(float value) override;
    void float64(double value) override;
    void string(std::string_view value) override;
    void begin_object() override { m_open.push_back(&put(nlohmann::json::object())); }
    void key(std::string_view key) override;
    void end_object() override { m_open.pop_back(); }
    void begin_array() override { m_open.push_back(&put(nlohmann::json::array())); }
    void end_array() override { m_open.pop_back(); }
    void value(const nlohmann::json& value) override { put(value); }

private:
    nlohmann::json& put(nlohmann::json value);

    nlohmann::json& m_root;
    std::vector<nlohmann::json*> m_open;
    std::string m_key;
};

}  // namespace tolvane::json
