#pragma once
// The encoding protocol between the codec's templates and its outputs:
// compact text, pretty text and nlohmann::json values. Codec internals.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tolvane::json {

class Writer {
public:
    virtual void null() = 0;
    virtual void boolean(bool value) = 0;
    virtual void integer(std::int64_t value) = 0;
    virtual void unsigned_integer(std::uint64_t value) = 0;
    // Shortest text that reads back as the same float; non-finite as null.
    virtual void float32(float value) = 0;
    virtual void float64(double value) = 0;
    // Invalid UTF-8 is written with U+FFFD in place of each bad sequence.
    virtual void string(std::string_view value) = 0;
    virtual void begin_object() = 0;
    virtual void key(std::string_view key) = 0;
    virtual void end_object() = 0;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    // A generic value; its object keys come out in ascending byte order.
    virtual void value(const nlohmann::json& value) = 0;

protected:
    ~Writer() = default;
};

}  // namespace tolvane::json
