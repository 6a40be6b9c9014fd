/*
 * Serves the reader calls from an nlohmann::json tree already in memory instead of from text. Each
 * read method tests the type of the value at m_value, then returns its content or fails with a
 * message naming what was found and what was expected. For containers, read_container hands the
 * visitor a ValueMap or ValueSeq, which moves one inner ValueReader from child to child. These
 * refer to the tree without copying it, so it must stay alive and unchanged while they are in use.
 */
#include "infra/json/value_reader.hpp"

#include <nlohmann/json.hpp>

#include "infra/json/failure.hpp"
#include "infra/json/mismatch.hpp"
#include "infra/json/utf8.hpp"

namespace tolvane::json {

namespace {

// Returns false for anything but a number and then leaves `n` untouched.
bool as_number(const nlohmann::json& value, Number& n) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_unsigned:
            n.kind = Number::Kind::Unsigned;
            n.u = value.get<std::uint64_t>();
            return true;
        case nlohmann::json::value_t::number_integer: {
            std::int64_t i = value.get<std::int64_t>();
            // A signed value that is not negative is reported as Unsigned, so 5 reads the same
            // however the tree stores it, and Signed here means below zero.
            if (i >= 0) {
                n.kind = Number::Kind::Unsigned;
                n.u = static_cast<std::uint64_t>(i);
            } else {
                n.kind = Number::Kind::Signed;
                n.i = i;
            }
            return true;
        }
        case nlohmann::json::value_t::number_float:
            n.kind = Number::Kind::Float;
            n.f = value.get<double>();
            return true;
        default:
            return false;
    }
}

std::string found(const nlohmann::json& value) {
    Number n;
    if (as_number(value, n)) return describe(n);
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case nlohmann::json::value_t::string:
            return describe_string(value.get_ref<const std::string&>());
        case nlohmann::json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

class ValueMap final : public MapAccess {
public:
    explicit ValueMap(const nlohmann::json& object)
        : m_it(object.begin()), m_end(object.end()), m_reader(object) {}

    bool next_key(std::string& key) override {
        if (m_it == m_end) return false;
        key = m_it.key();
        m_reader.reset(m_it.value());
        ++m_it;
        return true;
    }
    Reader& value() override { return m_reader; }
    // Nothing to do, as next_key has already moved the iterator past this member.
    void skip_value() override {}

private:
    nlohmann::json::const_iterator m_it;
    nlohmann::json::const_iterator m_end;
    ValueReader m_reader;
};

class ValueSeq final : public SeqAccess {
public:
    explicit ValueSeq(const nlohmann::json& array) : m_array(array), m_reader(array) {}

    // The same reader is handed out each time, so a pointer from an earlier call reads the newer
    // element after the next one.
    Reader* next() override {
        if (m_index == m_array.size()) return nullptr;
        m_reader.reset(m_array[m_index++]);
        return &m_reader;
    }
    bool finished() const { return m_index == m_array.size(); }

private:
    const nlohmann::json& m_array;
    std::size_t m_index = 0;
    ValueReader m_reader;
};

}  // namespace

void ValueReader::invalid(std::string_view expected) const {
    fail(invalid_type(found(*m_value), expected));
}

void ValueReader::fail_here(std::string message) {
    fail(std::move(message));
}

bool ValueReader::read_bool() {
    if (!m_value->is_boolean()) invalid("a boolean");
    return m_value->get<bool>();
}

std::int64_t ValueReader::read_int(IntKind kind) {
    Number n;
    if (!as_number(*m_value, n)) invalid(kind_name(kind));
    if (std::string problem = integer_mismatch(n, kind); !problem.empty()) fail(problem);
    // The cast relies on integer_mismatch having reported any value outside the range of `kind`.
    return n.kind == Number::Kind::Unsigned ? static_cast<std::int64_t>(n.u) : n.i;
}

std::uint64_t ValueReader::read_uint(IntKind kind) {
    Number n;
    if (!as_number(*m_value, n)) invalid(kind_name(kind));
    if (std::string problem = integer_mismatch(n, kind); !problem.empty()) fail(problem);
    return n.u;
}

double ValueReader::read_float(bool single_precision) {
    Number n;
    if (!as_number(*m_value, n)) invalid(single_precision ? "f32" : "f64");
    // The precision affects only the error wording; the double is returned without rounding to 32
    // bits.
    return n.as_double();
}

void ValueReader::read_string(std::string& out, std::string_view expected) {
    if (!m_value->is_string()) invalid(expected);
    out = m_value->get_ref<const std::string&>();
    // A json string can hold arbitrary bytes, so they are checked here. `out` is already
    // overwritten when this fails.
    if (!is_valid_utf8(out)) fail("invalid unicode code point");
}

// Never fails: false just tells the caller that another read method has to take the value.
bool ValueReader::read_null() {
    return m_value->is_null();
}

void ValueReader::read_unit() {
    if (!m_value->is_null()) invalid("unit");
}

void ValueReader::read_container(Visitor& visitor, Accept accept, std::string_view expected) {
    if (m_value->is_object() && accept != Accept::Seq) {
        ValueMap access(*m_value);
        visitor.visit_map(access);
    } else if (m_value->is_array() && accept != Accept::Map) {
        ValueSeq access(*m_value);
        visitor.visit_seq(access);
        // A visitor may stop early, and elements it left unread are an error: after reading 2 of 3
        // the failure reports length 3. Members left over in an object are not checked.
        if (!access.finished()) fail(invalid_length(m_value->size(), "fewer elements in array"));
    } else {
        invalid(expected);
    }
}

// Accepts a name alone or as the single key of an object holding null: with names `a` and `b`,
// both `"b"` and `{"b": null}` give 1.
std::size_t ValueReader::read_enum(std::span<const std::string_view> names) {
    auto index_of = [&](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return i;
        }
        fail(unknown_variant(name, names));
    };
    if (m_value->is_string()) return index_of(m_value->get_ref<const std::string&>());
    if (!m_value->is_object()) invalid("string or map");
    if (m_value->size() != 1) fail("invalid value: map, expected map with a single key");
    auto it = m_value->begin();
    // The key is looked up before its value is examined, so an unknown name is reported first even
    // if the value is wrong too.
    std::size_t index = index_of(it.key());
    ValueReader(it.value()).read_unit();
    return index;
}

void ValueReader::read_value(nlohmann::json& out) {
    out = *m_value;
}

}  // namespace tolvane::json
