#pragma once
// The `limit` of autocomplete_prefix: a pointer-width count that travels as
// a plain JSON number.

#include <cstddef>
#include <type_traits>

#include "command/type_registry.hpp"
#include "infra/json/reader.hpp"
#include "infra/json/writer.hpp"

namespace tolvane::autocomplete {

struct WordLimit {
    std::size_t value = 0;
};

// The interface type registry describes it as a size (unevaluated only).
command::Size ipc_wire_type(std::type_identity<WordLimit>);

}  // namespace tolvane::autocomplete

namespace tolvane::json {

template <class T>
struct Codec;

template <>
struct Codec<autocomplete::WordLimit> {
    static void write(Writer& w, const autocomplete::WordLimit& limit) {
        w.unsigned_integer(limit.value);
    }
    static autocomplete::WordLimit read(Reader& r) {
        return {static_cast<std::size_t>(r.read_uint(IntKind::U64))};
    }
};

}  // namespace tolvane::json
