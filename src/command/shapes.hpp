#pragma once
// The vocabulary in which interface types are described: the shape of a value
// as it travels between the native side and the web interface. A named type
// (record or enumeration) is described once, in the registry; everywhere else
// it appears as a reference to that definition.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::command {

enum class Primitive {
    I8,
    I16,
    I32,
    I64,
    I128,
    ISize,
    U8,
    U16,
    U32,
    U64,
    U128,
    USize,
    F32,
    F64,
    Bool,
    Char,
    Text,
};

// The key of a named type: its name, then a fixed 64-bit identifier. Keys order
// by name byte for byte (a prefix first), then by identifier.
struct TypeKey {
    std::string_view name;
    std::uint64_t id = 0;
    friend bool operator==(const TypeKey&, const TypeKey&) = default;
    friend auto operator<=>(const TypeKey& a, const TypeKey& b) {
        if (auto c = a.name.compare(b.name); c != 0) return c <=> 0;
        return a.id <=> b.id;
    }
};

enum class ShapeKind {
    Primitive,
    List,
    Map,       // elements: key, value
    Nullable,  // elements: inner
    Tuple,     // elements in order; none: the unit value, written as null
    Record,
    Enumeration,
    Reference,
    Json,  // any JSON value, passed through unread
};

enum class Representation { External, Internal, Adjacent };

struct FieldShape;
struct VariantShape;

struct Shape {
    ShapeKind kind = ShapeKind::Tuple;
    Primitive primitive = Primitive::Text;
    std::vector<Shape> elements;
    // Reference: the named type.
    TypeKey target;
    // Record and Enumeration bodies.
    std::vector<FieldShape> fields;
    std::vector<VariantShape> variants;
    Representation representation = Representation::External;
    std::string_view tag;
    std::string_view content;

    bool operator==(const Shape&) const;
};

struct FieldShape {
    std::string key;
    std::string documentation;
    Shape shape;
    // May be missing when the native side reads the record.
    bool optional = false;
    // Left out when the native side writes the record while it holds no value.
    bool skip_if_absent = false;
    bool operator==(const FieldShape&) const = default;
};

struct VariantShape {
    std::string name;
    std::string documentation;
    std::vector<FieldShape> fields;  // empty: a unit variant
    bool operator==(const VariantShape&) const = default;
};

Shape primitive(Primitive kind);
Shape list_of(Shape element);
Shape map_of(Shape key, Shape value);
Shape nullable(Shape inner);
Shape tuple_of(std::vector<Shape> elements);
inline Shape unit() {
    return tuple_of({});
}
Shape reference(TypeKey key);

bool is_unit(const Shape& shape);

}  // namespace tolvane::command
