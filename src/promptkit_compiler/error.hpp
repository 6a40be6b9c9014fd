#pragma once
// The one failure a compile of the prompt kit ends in instead of a
// `Compiled` request, and the text that reports it at render time.

#include <string>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

#include "promptkit_compiler/diagnostic.hpp"

namespace tolvane::promptkit {

// At least one blocking finding fired: exactly the blocking findings, in the
// order the checks produced them.
struct Lint {
    std::vector<Diagnostic> diagnostics;
};
BOOST_DESCRIBE_STRUCT(Lint, (), (diagnostics))

// A required field of the structured record `ty` is empty.
struct MissingField {
    std::string ty;
    std::string field;
};
BOOST_DESCRIBE_STRUCT(MissingField, (), (ty, field))

// A shot refers to a library id of the kind `kind` that is not in the library.
struct UnknownId {
    std::string kind;
    std::string id;
};
BOOST_DESCRIBE_STRUCT(UnknownId, (), (kind, id))

// A shot needs a reference image that the named character has not got.
struct MissingReference {
    std::string character;
    std::string why;
};
BOOST_DESCRIBE_STRUCT(MissingReference, (), (character, why))

// The failure of a compile. It has no JSON form of its own: the preview
// reports it as `PkError`.
struct Error : std::variant<Lint, MissingField, UnknownId, MissingReference> {
    using variant::variant;
};

// "1 blocking lint finding(s):\n  [rule] field: message\n" for `Lint` (every
// line ends with a line feed), one sentence without a line feed otherwise.
std::string display(const Error& error);

}  // namespace tolvane::promptkit
