#pragma once
// Writes JSON text, compact or pretty (two-space indent, `"key": value`, no
// final line break), or compact as the generic value of what it is given
// would be written: the text of write_compact(to_value(...)) without the value.

#include <cstddef>
#include <string>
#include <vector>

#include "infra/json/writer.hpp"

namespace tolvane::json {

// CompactGeneric: compact, each object's keys in ascending byte order, 32-bit
// floats as the doubles a generic value holds of them. The keys of an object
// are distinct, as a record's and a map's are.
enum class Layout { Compact, Pretty, CompactGeneric };

class TextWriter final : public Writer {
public:
    explicit TextWriter(Layout layout)
        : m_pretty(layout == Layout::Pretty), m_generic(layout == Layout::CompactGeneric) {}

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
    // A member of an open object in the generic layout: its key, kept in
    // m_keys, and where its text begins in m_out.
    struct Member {
        std::size_t key_begin;
        std::size_t key_size;
        std::size_t text_begin;
    };
    // Where an open object's members begin in m_members and m_keys.
    struct OpenObject {
        std::size_t members;
        std::size_t keys;
    };

    void before_value();
    void separate();
    void close(char bracket);
    void sort_members(const OpenObject& object);

    std::string m_out;
    bool m_pretty;
    bool m_generic;
    bool m_after_key = false;
    std::vector<bool> m_first;  // per open container: nothing written in it yet
    std::vector<OpenObject> m_objects;
    std::vector<Member> m_members;
    std::string m_keys;
};

}  // namespace tolvane::json
