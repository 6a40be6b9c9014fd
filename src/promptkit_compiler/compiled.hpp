#pragma once
// What a successful compile of the prompt kit ends in: a request mapped one
// to one onto a render submission. Keys are the field names; `seed` is
// written as null when absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "infra/json/options.hpp"
#include "promptkit_compiler/diagnostic.hpp"

namespace tolvane::promptkit {

enum class RefRole : unsigned char { Location, Character, Item };
BOOST_DESCRIBE_ENUM(RefRole, Location, Character, Item)

constexpr auto json_enum(std::type_identity<RefRole>) {
    return json::enumeration(json::Rename::Snake);
}

struct RefSlot {
    // The id of the asset's starred rendered reference image; the render
    // stores it in the image server's input folder under that file name.
    std::string image;
    RefRole role = RefRole::Location;
};
BOOST_DESCRIBE_STRUCT(RefSlot, (), (image, role))

constexpr std::string_view ipc_documentation(std::type_identity<RefSlot>) {
    return " One entry of the reference chain: location first, then the characters in cast\n"
           " order, so that the chain reads like the scene (the order moved the mean figure\n"
           " height only within seed noise: 9.7% location first, 9.4% last).";
}

struct Compiled {
    // The positive prompt; there is never a negative one.
    std::string prompt;
    // In the order the images are attached; empty for the reference sheets.
    std::vector<RefSlot> refs;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t steps = 0;
    float guidance = 0;
    // The turbo adapter is on (draft) or bypassed (final).
    bool turbo = false;
    // Absent: the caller picks a random seed.
    std::optional<std::uint64_t> seed;
    // The advisory findings; blocking ones come back as `Error` instead.
    std::vector<Diagnostic> warnings;
};
BOOST_DESCRIBE_STRUCT(Compiled, (),
                      (prompt, refs, width, height, steps, guidance, turbo, seed, warnings))

constexpr std::string_view ipc_documentation(std::type_identity<Compiled>) {
    return " A compiled generation request; it maps one to one onto a render submission.";
}

}  // namespace tolvane::promptkit
