#pragma once
// The reader over an already parsed nlohmann::json value. Its failures carry
// no position; inside a text read, the enclosing container supplies one.

#include "infra/json/reader.hpp"

namespace tolvane::json {

class ValueReader final : public Reader {
public:
    explicit ValueReader(const nlohmann::json& value) : m_value(&value) {}

    bool read_bool() override;
    std::int64_t read_int(IntKind kind) override;
    std::uint64_t read_uint(IntKind kind) override;
    double read_float(bool single_precision) override;
    void read_string(std::string& out, std::string_view expected) override;
    bool read_null() override;
    void read_unit() override;
    void read_container(Visitor& visitor, Accept accept, std::string_view expected) override;
    std::size_t read_enum(std::span<const std::string_view> names) override;
    void read_value(nlohmann::json& out) override;
    [[noreturn]] void fail_here(std::string message) override;

    void reset(const nlohmann::json& value) { m_value = &value; }

private:
    [[noreturn]] void invalid(std::string_view expected) const;

    const nlohmann::json* m_value;
};

}  // namespace tolvane::json
