#include "command/shapes.hpp"

#include <utility>

namespace tolvane::command {

// Out of line: a shape holds shapes, and defining its comparison where the header is read
// sends clang's tools, which read every header, into endless recursion.
bool Shape::operator==(const Shape&) const = default;

Shape primitive(Primitive kind) {
    Shape shape;
    shape.kind = ShapeKind::Primitive;
    shape.primitive = kind;
    return shape;
}

Shape list_of(Shape element) {
    Shape shape;
    shape.kind = ShapeKind::List;
    shape.elements.push_back(std::move(element));
    return shape;
}

Shape map_of(Shape key, Shape value) {
    Shape shape;
    shape.kind = ShapeKind::Map;
    shape.elements.push_back(std::move(key));
    shape.elements.push_back(std::move(value));
    return shape;
}

Shape nullable(Shape inner) {
    Shape shape;
    shape.kind = ShapeKind::Nullable;
    shape.elements.push_back(std::move(inner));
    return shape;
}

Shape tuple_of(std::vector<Shape> elements) {
    Shape shape;
    shape.kind = ShapeKind::Tuple;
    shape.elements = std::move(elements);
    return shape;
}

Shape reference(TypeKey key) {
    Shape shape;
    shape.kind = ShapeKind::Reference;
    shape.target = key;
    return shape;
}

bool is_unit(const Shape& shape) {
    return shape.kind == ShapeKind::Tuple && shape.elements.empty();
}

}  // namespace tolvane::command
