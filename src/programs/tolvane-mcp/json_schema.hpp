#pragma once
// JSON Schema (draft 2020-12) documents generated from the records the codec
// reads and writes, so a tool's published schema cannot drift from what its
// arguments decode into. A record may add its documentation beside its
// describe line, found by argument-dependent lookup:
//
//     constexpr auto schema_notes(std::type_identity<ReadFileParams>) {
//         return notes("", note("file_path", "Project-relative path, ..."));
//     }
//
// Mapping: a std::optional member admits null (and defaults to null in an
// input schema, where leaving it out and sending null are the same, and in an
// output schema whose record writes it as null while absent); a Default
// member carries its initializer's value as "default"; members that are
// neither are "required". Nested records become named definitions under
// "$defs", referenced with "$ref". 64-bit integers carry "format": "int64"
// (or "uint64" with "minimum": 0).

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::mcp {

inline constexpr std::string_view SCHEMA_DIALECT = "https://json-schema.org/draft/2020-12/schema";

// Arguments an agent sends (Input) or results it reads (Output).
enum class SchemaRole { Input, Output };

struct FieldNote {
    std::string_view member;
    std::string_view description;
};

template <std::size_t N>
struct SchemaNotes {
    std::string_view description;  // the record's own; empty for none
    std::array<FieldNote, N> fields;
};

constexpr FieldNote note(std::string_view member, std::string_view description) {
    return {member, description};
}

template <class... Notes>
constexpr SchemaNotes<sizeof...(Notes)> notes(std::string_view description, Notes... fields) {
    return {description, {FieldNote(fields)...}};
}

namespace detail {

template <class T>
concept HasSchemaNotes = requires {
    schema_notes(std::type_identity<T>{});
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
constexpr std::string_view record_description() {
    if constexpr (HasSchemaNotes<T>) {
        return schema_notes(std::type_identity<T>{}).description;
    } else {
        return {};
    }
}

template <class T>
constexpr std::string_view field_description(std::string_view member) {
    if constexpr (HasSchemaNotes<T>) {
        for (const FieldNote& n : schema_notes(std::type_identity<T>{}).fields) {
            if (n.member == member) return n.description;
        }
    }
    return {};
}

class SchemaBuilder {
public:
    explicit SchemaBuilder(SchemaRole role) : m_role(role) {}

    template <class T>
    nlohmann::json type_of() {
        if constexpr (std::same_as<T, bool>) {
            return {{"type", "boolean"}};
        } else if constexpr (std::integral<T>) {
            nlohmann::json out = {{"type", "integer"}};
            if constexpr (sizeof(T) == 8) out["format"] = std::is_signed_v<T> ? "int64" : "uint64";
            if constexpr (sizeof(T) == 4) out["format"] = std::is_signed_v<T> ? "int32" : "uint32";
            if constexpr (std::is_unsigned_v<T>) out["minimum"] = 0;
            return out;
        } else if constexpr (std::floating_point<T>) {
            return {{"type", "number"}, {"format", sizeof(T) == 4 ? "float" : "double"}};
        } else if constexpr (std::same_as<T, std::string>) {
            return {{"type", "string"}};
        } else if constexpr (std::same_as<T, nlohmann::json>) {
            return nlohmann::json::object();  // any value
        } else if constexpr (IsVector<T>::value) {
            return {{"type", "array"}, {"items", type_of<typename T::value_type>()}};
        } else if constexpr (json::detail::IsOptional<T>::value) {
            return nullable(type_of<typename T::value_type>());
        } else {
            static_assert(json::detail::DescribedRecord<T>, "no schema for this member type");
            std::string name(json::detail::record_name<T>());
            if (!m_defs.contains(name)) {
                m_defs[name] = nlohmann::json::object();  // a placeholder stops recursion
                m_defs[name] = object_of<T>();
            }
            return {{"$ref", "#/$defs/" + name}};
        }
    }

    template <class R>
    nlohmann::json object_of() {
        nlohmann::json properties = nlohmann::json::object();
        nlohmann::json required = nlohmann::json::array();
        const R initial{};
        json::for_each_field<R>([&](auto info) {
            using M = typename decltype(info)::type;
            nlohmann::json property = type_of<M>();
            std::string_view text = field_description<R>(info.member);
            if (!text.empty()) property["description"] = text;
            if constexpr (json::detail::IsOptional<M>::value) {
                // An absent result member that is written as null, not left
                // out, is published with null as its default.
                if (m_role == SchemaRole::Input ||
                    !json::has(info.flags, json::Flag::SkipIfAbsent)) {
                    property["default"] = nullptr;
                }
            } else if (json::has(info.flags, json::Flag::Default)) {
                property["default"] = json::to_value(initial.*info.pointer);
            } else if (!json::has(info.flags, json::Flag::Optional)) {
                required.push_back(info.key);
            }
            properties[std::string(info.key)] = std::move(property);
        });
        nlohmann::json out = {{"type", "object"}, {"properties", std::move(properties)}};
        if (!required.empty()) out["required"] = std::move(required);
        std::string_view description = record_description<R>();
        if (!description.empty()) out["description"] = description;
        return out;
    }

    nlohmann::json take_defs() { return std::move(m_defs); }

private:
    static nlohmann::json nullable(nlohmann::json inner) {
        if (inner.contains("type") && inner["type"].is_string()) {
            inner["type"] = {inner["type"], "null"};
            return inner;
        }
        return {{"anyOf", {std::move(inner), {{"type", "null"}}}}};
    }

    SchemaRole m_role;
    nlohmann::json m_defs = nlohmann::json::object();
};

}  // namespace detail

// The root schema of record R: its object schema with "$schema", "title" and,
// when it nests records, "$defs". Any thread.
template <class R>
nlohmann::json schema_of(SchemaRole role) {
    detail::SchemaBuilder builder(role);
    nlohmann::json root = builder.object_of<R>();
    root["$schema"] = SCHEMA_DIALECT;
    root["title"] = json::detail::record_name<R>();
    nlohmann::json defs = builder.take_defs();
    if (!defs.empty()) root["$defs"] = std::move(defs);
    return root;
}

}  // namespace tolvane::mcp
