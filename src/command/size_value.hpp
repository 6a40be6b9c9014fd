#pragma once
// A pointer-width count that travels as a plain JSON number: what a signature
// names "size" (a limit, a number of items written). std::size_t alone is
// the same type as std::uint64_t here, so bodies take and answer this.

#include <cstddef>
#include <type_traits>

#include "command/type_registry.hpp"
#include "infra/json/reader.hpp"
#include "infra/json/writer.hpp"

namespace tolvane::command {

struct SizeValue {
    std::size_t value = 0;
};

// The interface type registry describes it as a size (unevaluated only).
Size ipc_wire_type(std::type_identity<SizeValue>);

}  // namespace tolvane::command

namespace tolvane::json {

template <class T>
struct Codec;

template <>
struct Codec<command::SizeValue> {
    static void write(Writer& w, const command::SizeValue& size) { w.unsigned_integer(size.value); }
    static command::SizeValue read(Reader& r) {
        return {static_cast<std::size_t>(r.read_uint(IntKind::U64))};
    }
};

}  // namespace tolvane::json
