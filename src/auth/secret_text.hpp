#pragma once
// Text that must never reach a log line: tokens and keys. It converts to
// nothing and has no formatter, so it cannot be handed to fmt or to a log
// field by accident; the one place that sends it calls `reveal()`. It reads
// and writes as a plain JSON string and crosses the interface as one.

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "infra/json/reader.hpp"
#include "infra/json/writer.hpp"

namespace tolvane::auth {

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : m_text(std::move(text)) {}

    // The secret itself, for an Authorization header or the encrypted store.
    const std::string& reveal() const { return m_text; }

private:
    std::string m_text;
};

// The interface type registry describes it as the type it travels as (only
// named in unevaluated context).
std::string ipc_wire_type(std::type_identity<SecretText>);

}  // namespace tolvane::auth

namespace tolvane::json {

template <class T>
struct Codec;

template <>
struct Codec<auth::SecretText> {
    static void write(Writer& w, const auth::SecretText& value) { w.string(value.reveal()); }
    static auth::SecretText read(Reader& r) {
        std::string out;
        r.read_string(out, "a string");
        return auth::SecretText(std::move(out));
    }
};

}  // namespace tolvane::json
