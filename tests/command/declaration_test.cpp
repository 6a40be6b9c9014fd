// A declaration against its body: the mismatches that must not build, and
// the catalogue description derived from the body's types.

#include "command/routed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::command {
namespace {

// Stands for managed state in the bodies below: a parameter taken by non-const reference must be
// declared with managed(...).
struct Counter {
    int count = 0;
};

// Fails with a text of its own, so OwnText is the road that fits it.
TextResult<int> two_values(std::string_view, int) {
    return 0;
}
// Fails with AppError, which has to be turned into text, so its declaration must choose
// DisplayText or UserSentence.
Result<int> with_state(std::string_view, Counter&) {
    return 0;
}
Result<int> with_read_only_record(const Counter&) {
    return 0;
}
// Returns a bare value; with no error to word, a declaration that names UserSentence is refused.
int never_fails() {
    return 0;
}

// An empty `expected` means that the declaration fits its body.
struct ProblemCase {
    std::string_view problem;
    std::string_view expected;
};

// Calls declaration_problem as an ordinary function and compares the sentence it returns, so
// declarations that would be refused can be tested in a program that still builds. Most cases
// change one thing in a fitting declaration: two_values takes two parameters, so one name or three
// names give the same count problem.
TEST(Declaration, RefusesWhatDoesNotFitTheBody) {
    const ProblemCase cases[] = {
        {declaration_problem<&two_values>({"name", "count"}, ErrorRoad::OwnText), ""},
        {declaration_problem<&two_values>({"name"}, ErrorRoad::OwnText),
         "the declared arguments and the body's parameters differ in number"},
        {declaration_problem<&two_values>({"name", "count", "extra"}, ErrorRoad::OwnText),
         "the declared arguments and the body's parameters differ in number"},
        {declaration_problem<&with_state>({"name", managed("counter")}, ErrorRoad::DisplayText),
         ""},
        {declaration_problem<&with_state>({"name", "clock"}, ErrorRoad::DisplayText),
         "a parameter injected from managed state is declared as an interface argument"},
        {declaration_problem<&two_values>({managed("name"), "count"}, ErrorRoad::OwnText),
         "an interface argument is declared as managed state"},
        // A const reference is a decoded record, not a state.
        {declaration_problem<&with_read_only_record>({managed("counter")}, ErrorRoad::UserSentence),
         "an interface argument is declared as managed state"},
        {declaration_problem<&with_state>({"name", managed("counter")}, ErrorRoad::OwnText),
         "a body failing with AppError declares DisplayText or UserSentence"},
        {declaration_problem<&two_values>({"name", "count"}, ErrorRoad::DisplayText),
         "only a body failing with AppError takes an error road"},
        {declaration_problem<&never_fails>({}, ErrorRoad::UserSentence),
         "only a body failing with AppError takes an error road"},
    };
    for (const ProblemCase& c : cases) EXPECT_EQ(c.problem, c.expected);
}

struct Report {
    std::string title;
};
// Lists the members for reflection; a field left out here would be missing from the described
// shape.
BOOST_DESCRIBE_STRUCT(Report, (), (title))

Result<void> store(std::string_view, Counter&, const std::optional<std::string>&) {
    return {};
}
TextResult<std::vector<Report>> reports() {
    return {};
}
void finish(Counter&) {}
Report latest() {
    return {};
}

// Three parameters, of which two are interface arguments. The second is spelled with braces to
// carry its Secrecy; a bare name such as "project_id" is described as Plain.
constexpr Command STORE = routed<&store>(
    3, "store", Mode::Async, " Stores.",
    {"project_id", managed("counter"), {"key", Secrecy::Secret}}, ErrorRoad::DisplayText);
constexpr Command REPORTS = routed<&reports>(4, "reports", Mode::Sync, "", {});
constexpr Command FINISH = routed<&finish>(5, "finish", Mode::Sync, "", {managed("counter")});
constexpr Command LATEST = routed<&latest>(6, "latest", Mode::Sync, "", {});

// Shapes come from the parameter types of store, names and secrecy from the declaration:
// string_view gives Text and the optional string gives nullable Text. With the managed entry
// skipped, "key" moves from position 2 to position 1. The descriptor keeps the declared spelling
// "project_id", not a camelCase key.
TEST(Declaration, DescribesTheInterfaceArgumentsFromTheBody) {
    TypeRegistry registry;
    CommandDescriptor described = STORE.describe(STORE, registry);
    EXPECT_EQ(described.name, "store");
    EXPECT_EQ(described.documentation, " Stores.");
    EXPECT_TRUE(described.is_async);
    ASSERT_EQ(described.arguments.size(), 2u);  // the managed counter never travels
    EXPECT_EQ(described.arguments[0].name, "project_id");
    EXPECT_EQ(described.arguments[0].shape, primitive(Primitive::Text));
    EXPECT_EQ(described.arguments[0].secrecy, Secrecy::Plain);
    EXPECT_EQ(described.arguments[1].name, "key");
    EXPECT_EQ(described.arguments[1].shape, nullable(primitive(Primitive::Text)));
    EXPECT_EQ(described.arguments[1].secrecy, Secrecy::Secret);
}

// The expected answer of one command; `unit` means that success carries no value.
struct FormCase {
    const Command* declared;
    ResultForm form;
    bool unit;
    bool error_is_text;
};

// finish returns void and is still expected to be Fallible with a text error, just like store,
// whose success is also empty. Only latest, which returns a bare Report, is a plain Value without
// a text error.
TEST(Declaration, TheAnswerFollowsTheBodysReturnType) {
    const FormCase cases[] = {
        {&STORE, ResultForm::Fallible, true, true},
        {&REPORTS, ResultForm::Fallible, false, true},
        {&FINISH, ResultForm::Fallible, true, true},
        {&LATEST, ResultForm::Value, false, false},
    };
    for (const FormCase& c : cases) {
        // A fresh registry for each case keeps types registered by one description out of the
        // next.
        TypeRegistry registry;
        CommandDescriptor described = c.declared->describe(*c.declared, registry);
        EXPECT_EQ(described.form, c.form) << c.declared->name;
        EXPECT_EQ(is_unit(described.result), c.unit) << c.declared->name;
        EXPECT_EQ(described.error == primitive(Primitive::Text), c.error_is_text)
            << c.declared->name;
    }
    TypeRegistry registry;
    // The key is computed without the registry, so it registers nothing. Describing the command is
    // what must add Report, which is why find comes after describe.
    const TypeKey report = key_of<Report>();
    EXPECT_EQ(REPORTS.describe(REPORTS, registry).result, list_of(reference(report)));
    EXPECT_NE(registry.find(report), nullptr);
}

}  // namespace
}  // namespace tolvane::command
