#pragma once
// The records of the form table from which the interface renders every
// library, shot and style form. Keys are the field names; a field's `kind`
// is itself an object tagged by "kind" ({"kind": "text_list", "add_label":
// "Add garment"}), and an option without help writes null.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "promptkit_compiler/rule.hpp"

namespace tolvane::promptkit {

struct EnumOption {
    // The enumeration's wire string, which the interface sends back.
    std::string value;
    std::string label;
    // A one-line explanation shown beside the option.
    std::optional<std::string> help;
};
BOOST_DESCRIBE_STRUCT(EnumOption, (), (value, label, help))

constexpr std::string_view ipc_documentation(std::type_identity<EnumOption>) {
    return " One selectable value in an enum field.";
}

struct FormField;

// The alternatives of `FieldKind`, named after their tags.
namespace field_kind {

// Single-line text.
struct Text {};
BOOST_DESCRIBE_STRUCT(Text, (), ())

// Multi-line text.
struct TextArea {};
BOOST_DESCRIBE_STRUCT(TextArea, (), ())

// An ordered list of short strings, one input per row.
struct TextList {
    // Labels the add button.
    std::string add_label;
};
BOOST_DESCRIBE_STRUCT(TextList, (), (add_label))

// Single select.
struct Enum {
    std::vector<EnumOption> options;
};
BOOST_DESCRIBE_STRUCT(Enum, (), (options))

// Multi select; the order of the selection is kept.
struct EnumList {
    std::vector<EnumOption> options;
};
BOOST_DESCRIBE_STRUCT(EnumList, (), (options))

// An on/off switch.
struct Toggle {};
BOOST_DESCRIBE_STRUCT(Toggle, (), ())

// A nested group of fields.
struct Group {
    std::vector<FormField> fields;
};
BOOST_DESCRIBE_STRUCT(Group, (), (fields))

// An image the user generates or uploads; the value is a file name.
struct Image {};
BOOST_DESCRIBE_STRUCT(Image, (), ())

}  // namespace field_kind

struct FieldKind
    : std::variant<field_kind::Text, field_kind::TextArea, field_kind::TextList, field_kind::Enum,
                   field_kind::EnumList, field_kind::Toggle, field_kind::Group, field_kind::Image> {
    using variant::variant;
};

constexpr auto json_union(std::type_identity<FieldKind>) {
    return json::internal_tag("kind", json::Rename::Snake);
}

constexpr std::string_view ipc_documentation(std::type_identity<FieldKind>) {
    return " How the UI should render a field.";
}

struct FormField {
    // The JSON field name of the edited record.
    std::string key;
    std::string label;
    // States the rule, not just the intent; empty when there is none.
    std::string help;
    // A real example from the measured runs, shown as placeholder text; may be empty.
    std::string example;
    FieldKind kind;
    bool required = false;
    // Run against the field as the user types.
    std::vector<Rule> lint_rules;
};
BOOST_DESCRIBE_STRUCT(FormField, (), (key, label, help, example, kind, required, lint_rules))

struct FormSection {
    // The record type the form edits: "StyleBible", "Character", "Location", "Item" or "Shot".
    std::string id;
    std::string title;
    // Shown under the title: what this object is for.
    std::string blurb;
    // In display order.
    std::vector<FormField> fields;
};
BOOST_DESCRIBE_STRUCT(FormSection, (), (id, title, blurb, fields))

constexpr std::string_view ipc_documentation(std::type_identity<FormSection>) {
    return " One form: a library type or the project settings.";
}

}  // namespace tolvane::promptkit
