#pragma once
// The decoding protocol between the codec's templates and the two sources
// they read from: JSON text (streamed, with positions) and an already parsed
// nlohmann::json value. Codec internals; records never call it directly.
//
// Errors are thrown as json::Failure and turned into JsonError at the public
// entry points (codec.hpp); nothing thrown here leaves the codec.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::json {

class Reader;

enum class IntKind : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64 };

class MapAccess {
public:
    // The next member's key, or false at the end of the object.
    virtual bool next_key(std::string& key) = 0;
    // The reader positioned on the value of the key just read.
    virtual Reader& value() = 0;
    virtual void skip_value() = 0;

protected:
    ~MapAccess() = default;
};

class SeqAccess {
public:
    // The reader positioned on the next element, or nullptr at the end.
    virtual Reader* next() = 0;

protected:
    ~SeqAccess() = default;
};

class Visitor {
public:
    virtual void visit_map(MapAccess& map) = 0;
    virtual void visit_seq(SeqAccess& seq) = 0;

protected:
    ~Visitor() = default;
};

enum class Accept { Map, Seq, MapOrSeq };

class Reader {
public:
    virtual bool read_bool() = 0;
    // Range-checked against the kind: "invalid value: integer `300`, expected u8".
    virtual std::int64_t read_int(IntKind kind) = 0;
    virtual std::uint64_t read_uint(IntKind kind) = 0;
    virtual double read_float(bool single_precision) = 0;
    // `expected` names what a value of another type was wanted as ("a string").
    virtual void read_string(std::string& out, std::string_view expected) = 0;
    // Consumes a null and returns true, or consumes nothing and returns false.
    virtual bool read_null() = 0;
    virtual void read_unit() = 0;
    // An object or array, handed to the visitor. A failure raised by the
    // visitor without a position gets the position where the container ends.
    virtual void read_container(Visitor& visitor, Accept accept, std::string_view expected) = 0;
    // A unit enumerator: "name", or {"name": null}. Returns the index in `names`.
    virtual std::size_t read_enum(std::span<const std::string_view> names) = 0;
    // Any value, kept as it is (objects with repeated keys are refused).
    virtual void read_value(nlohmann::json& out) = 0;
    // Fails at the reader's current position (text) or without one (value).
    [[noreturn]] virtual void fail_here(std::string message) = 0;

protected:
    ~Reader() = default;
};

}  // namespace tolvane::json
