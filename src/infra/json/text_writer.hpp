#pragma once
// Writes JSON text, compact or pretty (two-space indent, `"key": value`, no
// final line break).

#include <string>
#include <vector>

#include "infra/json/writer.hpp"

namespace tolvane::json {

enum class Layout { Compact, Pretty };

class TextWriter final : public Writer {
public:
    explicit TextWriter(Layout layout) : m_pretty(layout == Layout::Pretty) {}

    void null() override;
    void boolean(bool value) override;
    void integer(std::int64_t value) override;
    void unsigned_integer(std::uint64_t value) override;
    void float32(float value) override;
    void float64(double value) override;
    void string(std::string_view value) override;
    void begin_object() override;
    void key(std::string_view key) override;
    void end_object() override;
    void begin_array() override;
    void end_array() override;
    void value(const nlohmann::json& value) override;

    std::string take() { return std::move(m_out); }

private:
    void before_value();
    void separate();
    void close(char bracket);

    std::string m_out;
    bool m_pretty;
    bool m_after_key = false;
    std::vector<bool> m_first;  // per open container: nothing written in it yet
};

}  // namespace tolvane::json
