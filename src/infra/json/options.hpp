#pragma once
// Per-type options of the JSON codec: the small constexpr values a record,
// enumeration or tagged union may declare beside its Boost.Describe line.
// A type that needs nothing special declares nothing here. See codec.hpp
// for how the hooks are written.

#include <array>
#include <cstddef>
#include <string_view>

namespace tolvane::json {

// Key casing of a record. Members are declared in snake_case; Camel derives
// `projectId` from `project_id`.
enum class Casing { AsDeclared, Camel };

// Wire names of enumerators and union alternatives, derived from their
// UpperCamelCase declared names (`ReauthRequired`).
enum class Rename {
    AsDeclared,      // ReauthRequired
    Lower,           // reauthrequired
    Snake,           // reauth_required
    Kebab,           // reauth-required
    Camel,           // reauthRequired
    ScreamingSnake,  // REAUTH_REQUIRED
};

enum class Flag : unsigned {
    None = 0,
    // May be missing when read: a missing member takes its empty value
    // (a value-initialised member: "", false, [], null).
    Optional = 1u << 0,
    // Left out when written while it holds no value (an empty std::optional).
    SkipIfAbsent = 1u << 1,
    // May be missing when read: a missing member keeps its member initializer's value.
    Default = 1u << 2,
    // A std::optional member whose key may be missing from an object (and which
    // the bindings mark optional), while the array form must still hold its element.
    KeyOptional = 1u << 3,
};

constexpr Flag operator|(Flag a, Flag b) {
    return static_cast<Flag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(Flag set, Flag flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Options of one member, named by its C++ member name.
struct FieldRule {
    std::string_view member;
    std::string_view wire_name;  // empty: derived from the member name and the casing
    Flag flags = Flag::None;
};

constexpr FieldRule field(std::string_view member, Flag flags) {
    return {member, {}, flags};
}
constexpr FieldRule field(std::string_view member, std::string_view wire_name,
                          Flag flags = Flag::None) {
    return {member, wire_name, flags};
}

struct RecordOptions {
    Casing casing = Casing::AsDeclared;
    // Every Optional member is also SkipIfAbsent: whole groups of records leave
    // out absent optional members when writing.
    bool skip_absent = false;
    // The record's name in messages ("struct Project"); empty: the C++ type's name.
    std::string_view name = {};
};

template <std::size_t N>
struct RecordDescription {
    RecordOptions options;
    std::array<FieldRule, N> fields;
};

template <class... Rules>
constexpr RecordDescription<sizeof...(Rules)> record(RecordOptions options, Rules... rules) {
    return {options, {FieldRule(rules)...}};
}

// An explicit wire name of one enumerator.
struct EnumName {
    long long value;
    std::string_view name;
};

template <class E>
constexpr EnumName name(E value, std::string_view wire_name) {
    return {static_cast<long long>(value), wire_name};
}

template <std::size_t N>
struct EnumDescription {
    Rename rename;
    std::array<EnumName, N> names;
};

template <class... Names>
constexpr EnumDescription<sizeof...(Names)> enumeration(Rename rename, Names... names) {
    return {rename, {EnumName(names)...}};
}

enum class Tagging { Internal, Adjacent };

struct UnionDescription {
    Tagging tagging;
    std::string_view tag;
    std::string_view content;  // adjacent only
    Rename rename;
    std::string_view name;  // the union's name in messages; empty: the C++ type's name
};

// {"status": "downloading", "pct": 42}
constexpr UnionDescription internal_tag(std::string_view tag, Rename rename = Rename::AsDeclared,
                                        std::string_view name = {}) {
    return {Tagging::Internal, tag, {}, rename, name};
}

// {"kind": "TokenRefreshed", "data": {"expires_at": 1}}; unit alternatives: {"kind": "X"}
constexpr UnionDescription adjacent_tag(std::string_view tag, std::string_view content,
                                        Rename rename = Rename::AsDeclared,
                                        std::string_view name = {}) {
    return {Tagging::Adjacent, tag, content, rename, name};
}

}  // namespace tolvane::json
