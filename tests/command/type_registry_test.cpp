/*
 * Describes C++ types as shapes and checks what lands in the registry on the way. Records,
 * enumerations and unions become references whose definitions the registry keeps, while containers
 * and primitives are described in place. The fixture types come first, with overloads taking
 * std::type_identity beside them that set key casing, tags, wire type and documentation. Each test
 * starts with an empty registry, since the shape functions add to the one they are given.
 */
#include "command/type_registry.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fixture {

// Contains itself through a vector, so describing it by copying the definition would never end.
struct Node {
    std::string label;
    std::vector<Node> children;
};
BOOST_DESCRIBE_STRUCT(Node, (), (label, children))

struct Part;
// Whole and Part refer to each other. The vector may name Part while it is only declared, as long
// as Part is complete before the vector's members are used.
struct Whole {
    std::string id;
    std::vector<Part> parts;
};
struct Part {
    std::optional<std::vector<Whole>> owners;
};
BOOST_DESCRIBE_STRUCT(Whole, (), (id, parts))
BOOST_DESCRIBE_STRUCT(Part, (), (owners))

class Passphrase {
    std::string m_text;
};
// Declared without a body: the return type alone says that a Passphrase travels as a string.
std::string ipc_wire_type(std::type_identity<Passphrase>);

// Shares its name with other::Asset below, so that a registry going by name alone would confuse
// the two.
struct Asset {
    std::string id;
};
BOOST_DESCRIBE_STRUCT(Asset, (), (id))

enum class AssetType { Character, Location };
BOOST_DESCRIBE_ENUM(AssetType, Character, Location)
constexpr auto json_enum(std::type_identity<AssetType>) {
    return tolvane::json::enumeration(tolvane::json::Rename::Lower);
}

// Its four fields cover the combinations under test: plain, nullable, optional by flag, and
// nullable with SkipIfAbsent.
struct Settings {
    std::string base_url;
    std::optional<std::string> api_key;
    bool enabled = false;
    std::optional<bool> shares_gpu;
};
BOOST_DESCRIBE_STRUCT(Settings, (), (base_url, api_key, enabled, shares_gpu))
constexpr auto json_record(std::type_identity<Settings>) {
    namespace json = tolvane::json;
    // Only the fields that need a flag are named; base_url and api_key still get camelCase keys
    // from the casing.
    return json::record({.casing = json::Casing::Camel},
                        json::field("enabled", json::Flag::Optional),
                        json::field("shares_gpu", json::Flag::SkipIfAbsent));
}
constexpr std::string_view ipc_documentation(std::type_identity<Settings>) {
    return " Connection settings.";
}

struct KeepWarm {
    std::uint64_t remaining_s = 0;
};
BOOST_DESCRIBE_STRUCT(KeepWarm, (), (remaining_s))
constexpr auto json_record(std::type_identity<KeepWarm>) {
    return tolvane::json::record({.casing = tolvane::json::Casing::Camel});
}
struct WaitingOnChat {};
BOOST_DESCRIBE_STRUCT(WaitingOnChat, (), ())
struct Refusal : std::variant<KeepWarm, WaitingOnChat> {
    using variant::variant;
};
// The tag is stored under "reason" and the variant names are put in snake case, so KeepWarm
// becomes "keep_warm".
constexpr auto json_union(std::type_identity<Refusal>) {
    return tolvane::json::internal_tag("reason", tolvane::json::Rename::Snake);
}
struct SignedOut {};
BOOST_DESCRIBE_STRUCT(SignedOut, (), ())
struct Event : std::variant<KeepWarm, SignedOut> {
    using variant::variant;
};
// No renaming is given, so the variants keep their C++ names; the tag goes under "kind" and the
// content under "data".
constexpr auto json_union(std::type_identity<Event>) {
    return tolvane::json::adjacent_tag("kind", "data");
}

}  // namespace fixture

namespace other {
struct Asset {
    int count = 0;
};
BOOST_DESCRIBE_STRUCT(Asset, (), (count))
}  // namespace other

namespace tolvane::command {
namespace {

TEST(TypeRegistry, ReferencingTwiceGivesEqualReferencesAndOneDefinition) {
    TypeRegistry registry;
    Shape first = shape_of<fixture::Asset>(registry);
    Shape second = shape_of<std::vector<fixture::Asset>>(registry);
    EXPECT_EQ(first.kind, ShapeKind::Reference);
    // The list's element must equal the reference obtained directly, although it was reached
    // through a container.
    EXPECT_EQ(second.elements.at(0), first);
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(registry.find(first.target)->name, "Asset");
}

TEST(TypeRegistry, SelfReferenceStoresAReferenceNotACopy) {
    TypeRegistry registry;
    Shape node = reference_to<fixture::Node>(registry);
    const TypeDefinition* definition = registry.find(node.target);
    ASSERT_NE(definition, nullptr);
    // Index 1 is `children`, the second member in the description of Node.
    const Shape& children = definition->shape.fields.at(1).shape;
    ASSERT_EQ(children.kind, ShapeKind::List);
    EXPECT_EQ(children.elements.at(0), node);
}

// Only Whole is asked for; Part must be registered through its `parts` field, and the way back to
// Whole must not add a third entry.
TEST(TypeRegistry, MutualReferenceRegistersBothOnce) {
    TypeRegistry registry;
    reference_to<fixture::Whole>(registry);
    ASSERT_EQ(registry.size(), 2u);
    std::vector<const TypeDefinition*> all = registry.definitions();
    EXPECT_EQ(all.at(0)->name, "Part");
    EXPECT_EQ(all.at(1)->name, "Whole");
    const Shape& owners = all.at(0)->shape.fields.at(0).shape;
    ASSERT_EQ(owners.kind, ShapeKind::Nullable);
    // Walks the nesting of `owners`: nullable, then list, then the reference whose target is
    // Whole's key.
    EXPECT_EQ(owners.elements.at(0).elements.at(0).target, all.at(1)->key());
}

TEST(TypeRegistry, EqualNamesWithOtherIdentitiesAreTwoEntriesOrderedByName) {
    TypeRegistry registry;
    // Registered with AssetType first, so the order checked below cannot be the order of
    // registration.
    reference_to<fixture::AssetType>(registry);
    reference_to<other::Asset>(registry);
    reference_to<fixture::Asset>(registry);
    std::vector<const TypeDefinition*> all = registry.definitions();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(0)->name, "Asset");
    EXPECT_EQ(all.at(1)->name, "Asset");
    // Equal names fall back to the id, which keeps the order of the two Assets settled.
    EXPECT_LT(all.at(0)->id, all.at(1)->id);
    EXPECT_NE(all.at(0)->id, all.at(1)->id);
    EXPECT_EQ(all.at(2)->name, "AssetType");
}

// A reserved key counts as contained but has no definition yet, so find gives null and definitions
// leaves it out. Code that must tell the two states apart has to use find, not contains.
TEST(TypeRegistry, PlaceholderIsInvisibleAndReserveIsOnce) {
    TypeRegistry registry;
    TypeKey key{"Thing", 7};
    EXPECT_TRUE(registry.reserve(key));
    EXPECT_FALSE(registry.reserve(key));
    EXPECT_TRUE(registry.contains(key));
    EXPECT_EQ(registry.find(key), nullptr);
    EXPECT_TRUE(registry.definitions().empty());
}

TEST(TypeShapes, RecordFieldsCarryKeysFlagsAndDocumentation) {
    TypeRegistry registry;
    Shape ref = reference_to<fixture::Settings>(registry);
    const TypeDefinition& settings = *registry.find(ref.target);
    EXPECT_EQ(settings.documentation, " Connection settings.");
    EXPECT_EQ(settings.declaration_site, "fixture");
    const auto& f = settings.shape.fields;
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].key, "baseUrl");
    EXPECT_EQ(f[0].shape, primitive(Primitive::Text));
    EXPECT_FALSE(f[0].optional);
    EXPECT_EQ(f[1].key, "apiKey");
    EXPECT_EQ(f[1].shape, nullable(primitive(Primitive::Text)));
    // Nullable and optional are separate: api_key may hold null, yet without a flag its key is not
    // marked optional.
    EXPECT_FALSE(f[1].optional);
    EXPECT_TRUE(f[2].optional);
    EXPECT_TRUE(f[3].skip_if_absent);
}

TEST(TypeShapes, EnumerationsKeepTheirRepresentation) {
    TypeRegistry registry;
    // The argument is evaluated before find runs, so the type is already registered when it is
    // looked up.
    const TypeDefinition& type = *registry.find(reference_to<fixture::AssetType>(registry).target);
    EXPECT_EQ(type.shape.representation, Representation::External);
    ASSERT_EQ(type.shape.variants.size(), 2u);
    EXPECT_EQ(type.shape.variants[0].name, "character");

    const TypeDefinition& refusal = *registry.find(reference_to<fixture::Refusal>(registry).target);
    EXPECT_EQ(refusal.shape.representation, Representation::Internal);
    EXPECT_EQ(refusal.shape.tag, "reason");
    EXPECT_EQ(refusal.shape.variants[0].name, "keep_warm");
    // The variant carries KeepWarm's own fields, with the key in the casing that KeepWarm sets:
    // remaining_s becomes "remainingS".
    EXPECT_EQ(refusal.shape.variants[0].fields.at(0).key, "remainingS");
    EXPECT_TRUE(refusal.shape.variants[1].fields.empty());

    const TypeDefinition& event = *registry.find(reference_to<fixture::Event>(registry).target);
    EXPECT_EQ(event.shape.representation, Representation::Adjacent);
    EXPECT_EQ(event.shape.content, "data");
    EXPECT_EQ(event.shape.variants[1].name, "SignedOut");
}

TEST(TypeShapes, ContainersAndPrimitives) {
    TypeRegistry registry;
    EXPECT_EQ(shape_of<std::int32_t>(registry), primitive(Primitive::I32));
    EXPECT_EQ(shape_of<std::uint8_t>(registry), primitive(Primitive::U8));
    EXPECT_EQ(shape_of<float>(registry), primitive(Primitive::F32));
    EXPECT_EQ(shape_of<Size>(registry), primitive(Primitive::USize));
    EXPECT_TRUE(is_unit(shape_of<Unit>(registry)));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((shape_of<std::tuple<std::string, float>>(registry)),
              tuple_of({primitive(Primitive::Text), primitive(Primitive::F32)}));
    EXPECT_EQ((shape_of<std::map<std::string, std::string>>(registry)),
              map_of(primitive(Primitive::Text), primitive(Primitive::Text)));
    // A value type that travels as a string is described as one, not registered.
    EXPECT_EQ(shape_of<fixture::Passphrase>(registry), primitive(Primitive::Text));
    EXPECT_EQ(shape_of<std::optional<fixture::Passphrase>>(registry),
              nullable(primitive(Primitive::Text)));
    // Nothing above is a named definition, so the shared registry must still be empty after all of
    // these calls.
    EXPECT_EQ(registry.size(), 0u);
}

}  // namespace
}  // namespace tolvane::command
