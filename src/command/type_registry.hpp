#pragma once
// The registry of named interface types: one definition per record or
// enumeration that crosses the interface, filled once at start-up while the
// command catalogue and the typed events are described, and read by the
// bindings generator. Shapes come from the codec's own description of each
// type (codec.hpp), so a record is described only once.
//
// Threads: filled and read on one thread; no lock.
// Errors: none; registration only allocates.

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "command/shapes.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::command {

struct TypeDefinition {
    std::string_view name;
    std::uint64_t id = 0;
    std::string documentation;  // empty when the type has none
    std::string declaration_site;
    Shape shape;  // a Record or Enumeration shape
    TypeKey key() const { return {name, id}; }
};

class TypeRegistry {
public:
    // Inserts a placeholder under `key`; false when the key is present already
    // (complete or still being built).
    bool reserve(TypeKey key);
    // Replaces the placeholder of the definition's key.
    void complete(TypeDefinition definition);

    bool contains(TypeKey key) const { return m_entries.contains(key); }
    // The definition, or nullptr when the key is absent or still a placeholder.
    const TypeDefinition* find(TypeKey key) const;
    // Every complete definition in key order.
    std::vector<const TypeDefinition*> definitions() const;
    std::size_t size() const { return m_entries.size(); }

private:
    std::map<TypeKey, std::optional<TypeDefinition>> m_entries;
};

// Pointer-width unsigned integer ("size" in signatures). std::size_t is the
// same type as std::uint64_t here, so signatures name it through this tag.
struct Size {};
// The empty tuple: the result of commands that return no value.
using Unit = std::tuple<>;

namespace detail {

template <class T>
constexpr std::string_view qualified_name() {
    std::string_view text = __PRETTY_FUNCTION__;
    std::string_view marker = "T = ";
    std::size_t begin = text.find(marker) + marker.size();
    std::size_t end = text.find_first_of(";]", begin);
    return text.substr(begin, end - begin);
}

// FNV-1a of the qualified name: fixed per type, distinct between types.
template <class T>
constexpr std::uint64_t type_id() {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : qualified_name<T>()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

template <class T>
concept HasDocumentation = requires {
    { ipc_documentation(std::type_identity<T>{}) } -> std::convertible_to<std::string_view>;
};

template <class T>
std::string documentation_of() {
    if constexpr (HasDocumentation<T>) {
        return std::string(ipc_documentation(std::type_identity<T>{}));
    } else {
        return {};
    }
}

template <class T>
std::string declaration_site() {
    std::string_view qualified = qualified_name<T>();
    std::size_t last = qualified.rfind("::");
    return std::string(last == std::string_view::npos ? std::string_view{}
                                                      : qualified.substr(0, last));
}

template <class T>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};
// A value type that crosses the interface as another type declares
// `W ipc_wire_type(std::type_identity<T>)` beside itself (never defined: only
// its return type is read).
template <class T>
concept HasWireType = requires {
    ipc_wire_type(std::type_identity<T>{});
};
template <class T>
using WireType = decltype(ipc_wire_type(std::type_identity<T>{}));

template <class I>
constexpr Primitive integer_kind() {
    if constexpr (std::is_signed_v<I>) {
        return sizeof(I) == 1   ? Primitive::I8
               : sizeof(I) == 2 ? Primitive::I16
               : sizeof(I) == 4 ? Primitive::I32
                                : Primitive::I64;
    } else {
        return sizeof(I) == 1   ? Primitive::U8
               : sizeof(I) == 2 ? Primitive::U16
               : sizeof(I) == 4 ? Primitive::U32
                                : Primitive::U64;
    }
}

}  // namespace detail

template <class T>
Shape shape_of(TypeRegistry& registry);

template <class T>
TypeKey key_of() {
    if constexpr (json::detail::TaggedUnion<T>) {
        return {json::detail::union_name<T>(), detail::type_id<T>()};
    } else if constexpr (json::detail::DescribedRecord<T>) {
        return {json::detail::record_name<T>(), detail::type_id<T>()};
    } else {
        return {json::type_name<T>(), detail::type_id<T>()};
    }
}

namespace detail {

template <class R>
std::vector<FieldShape> fields_of(TypeRegistry& registry) {
    std::vector<FieldShape> out;
    json::for_each_field<R>([&](auto info) {
        using M = typename decltype(info)::type;
        FieldShape field;
        field.key = std::string(info.key);
        field.shape = shape_of<M>(registry);
        field.optional = json::has(info.flags, json::Flag::Optional) ||
                         json::has(info.flags, json::Flag::Default) ||
                         json::has(info.flags, json::Flag::KeyOptional);
        field.skip_if_absent = json::has(info.flags, json::Flag::SkipIfAbsent);
        out.push_back(std::move(field));
    });
    return out;
}

template <class T>
Shape body_of(TypeRegistry& registry) {
    Shape shape;
    if constexpr (json::detail::TaggedUnion<T>) {
        constexpr json::UnionDescription UNION = json::detail::union_description<T>();
        shape.kind = ShapeKind::Enumeration;
        shape.representation = UNION.tagging == json::Tagging::Internal ? Representation::Internal
                                                                        : Representation::Adjacent;
        shape.tag = UNION.tag;
        shape.content = UNION.content;
        const auto& names = json::detail::union_table<T>().names;
        std::size_t i = 0;
        boost::mp11::mp_for_each<
            boost::mp11::mp_rename<json::detail::VariantOf<T>, boost::mp11::mp_list>>(
            [&](auto alternative) {
                using A = decltype(alternative);
                VariantShape variant;
                variant.name = names[i++];
                variant.documentation = documentation_of<A>();
                variant.fields = fields_of<A>(registry);
                shape.variants.push_back(std::move(variant));
            });
    } else if constexpr (json::detail::DescribedEnum<T>) {
        shape.kind = ShapeKind::Enumeration;
        shape.representation = Representation::External;
        for (const std::string& name : json::detail::enum_table<T>().names) {
            shape.variants.push_back(VariantShape{name, {}, {}});
        }
    } else {
        shape.kind = ShapeKind::Record;
        shape.fields = fields_of<T>(registry);
    }
    return shape;
}

}  // namespace detail

// Registers T on its first mention and returns a reference to it. A type
// that refers back to itself finds its own placeholder and stops there.
template <class T>
Shape reference_to(TypeRegistry& registry) {
    TypeKey key = key_of<T>();
    if (registry.reserve(key)) {
        TypeDefinition definition{
            key.name, key.id, detail::documentation_of<T>(), detail::declaration_site<T>(), {}};
        definition.shape = detail::body_of<T>(registry);
        registry.complete(std::move(definition));
    }
    return reference(key);
}

template <class T>
Shape shape_of(TypeRegistry& registry) {
    if constexpr (std::same_as<T, bool>) {
        return primitive(Primitive::Bool);
    } else if constexpr (std::integral<T>) {
        return primitive(detail::integer_kind<T>());
    } else if constexpr (std::same_as<T, float>) {
        return primitive(Primitive::F32);
    } else if constexpr (std::same_as<T, double>) {
        return primitive(Primitive::F64);
    } else if constexpr (std::same_as<T, std::string> || std::same_as<T, std::string_view>) {
        return primitive(Primitive::Text);
    } else if constexpr (std::same_as<T, Size>) {
        return primitive(Primitive::USize);
    } else if constexpr (std::same_as<T, nlohmann::json>) {
        Shape shape;
        shape.kind = ShapeKind::Json;
        return shape;
    } else if constexpr (json::detail::IsOptional<T>::value) {
        return nullable(shape_of<typename T::value_type>(registry));
    } else if constexpr (detail::IsVector<T>::value) {
        return list_of(shape_of<typename T::value_type>(registry));
    } else if constexpr (detail::IsStringMap<T>::value) {
        return map_of(primitive(Primitive::Text), shape_of<typename T::mapped_type>(registry));
    } else if constexpr (detail::IsTuple<T>::value) {
        return [&]<class... A>(std::type_identity<std::tuple<A...>>) {
            return tuple_of({shape_of<A>(registry)...});
        }(std::type_identity<T>{});
    } else if constexpr (detail::HasWireType<T>) {
        return shape_of<detail::WireType<T>>(registry);
    } else if constexpr (json::detail::TaggedUnion<T> || json::detail::DescribedEnum<T> ||
                         json::detail::DescribedRecord<T>) {
        return reference_to<T>(registry);
    } else {
        static_assert(sizeof(T) == 0, "no interface shape for this type");
    }
}

}  // namespace tolvane::command
