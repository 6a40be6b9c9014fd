// Merging command tables into the catalogue: positions run from 0 without a
// gap or a repeat, names are unique, and commands are found by exact name.

#include "ipc/command_catalogue.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/routed.hpp"
#include "command/type_registry.hpp"

namespace tolvane::ipc {
namespace {

using command::Command;
using command::Mode;

// A handler that returns void, which the catalogue describes as a unit result.
void nothing() {}

// Evaluated at compile time, so the tables below can be constexpr arrays whose elements have fixed
// addresses to compare with.
consteval Command line(std::size_t position, std::string_view name) {
    return command::routed<&nothing>(position, name, Mode::Sync, "", {});
}

constexpr Command FIRST[] = {line(0, "get_tree"), line(1, "get_tree_state")};
// Declared out of order, 3 before 2, and with a name that is a prefix of "get_tree", to test
// sorting and exact lookup.
constexpr Command SECOND[] = {line(3, "list_assets"), line(2, "get_tre")};
constexpr Command GAP[] = {line(5, "later")};
constexpr Command REPEATED_POSITION[] = {line(1, "other")};
// Position 2 is free next to FIRST, so the name is the only clash.
constexpr Command REPEATED_NAME[] = {line(2, "get_tree")};
constexpr Command NOT_FROM_ZERO[] = {line(1, "one")};

struct MergeCase {
    std::vector<std::span<const Command>> tables;
    std::string error;  // empty: the tables merge
};

TEST(CommandTable, MergesOnlyDenseUniqueTables) {
    // FIRST and SECOND together fill positions 0 to 3. Adding GAP's 5 leaves 4 as the first hole,
    // and that is the position the error names. Merging no tables at all succeeds.
    const MergeCase cases[] = {
        {{FIRST, SECOND}, ""},
        {{}, ""},
        {{FIRST, SECOND, GAP}, "no command at position 4"},
        {{NOT_FROM_ZERO}, "no command at position 0"},
        {{FIRST, REPEATED_POSITION}, "position 1 is declared twice: `get_tree_state` and `other`"},
        {{FIRST, REPEATED_NAME}, "command `get_tree` is declared twice"},
    };
    for (const MergeCase& c : cases) {
        auto merged = CommandTable::merge(c.tables);
        EXPECT_EQ(merged ? std::string() : merged.error(), c.error);
    }
}

TEST(CommandTable, KeepsPositionOrderAndFindsExactNamesOnly) {
    // SECOND comes first, so the expected order can only come from the positions, not from the
    // order of the tables.
    const std::array<std::span<const Command>, 2> tables = {SECOND, FIRST};
    auto merged = CommandTable::merge(tables);
    ASSERT_TRUE(merged) << merged.error();
    std::vector<std::string_view> order;
    for (const Command* command : merged->in_order()) order.push_back(command->name);
    EXPECT_EQ(order, (std::vector<std::string_view>{"get_tree", "get_tree_state", "get_tre",
                                                    "list_assets"}));
    // Pointers are compared: the merged table hands out the declared commands themselves, not
    // copies, so the arrays must outlive it.
    EXPECT_EQ(merged->find("get_tree"), &FIRST[0]);
    EXPECT_EQ(merged->find("get_tre"), &SECOND[1]);
    // Near misses: empty, wrong case, a trailing space, one letter too many and bare prefixes.
    for (std::string_view unknown : {"", "Get_tree", "get_tree ", "get_treee", "get", "list"}) {
        EXPECT_EQ(merged->find(unknown), nullptr) << unknown;
    }
}

TEST(CommandTable, DescribesEveryCommandInPositionOrder) {
    const std::array<std::span<const Command>, 2> tables = {SECOND, FIRST};
    auto merged = CommandTable::merge(tables);
    ASSERT_TRUE(merged) << merged.error();
    command::TypeRegistry types;
    CommandCatalogue catalogue = merged->describe(types);
    ASSERT_EQ(catalogue.size(), 4u);
    // Index 2 is position 2, although SECOND declares this command after the one at position 3.
    EXPECT_EQ(catalogue[2].name, "get_tre");
    EXPECT_TRUE(command::is_unit(catalogue[2].result));
}

}  // namespace
}  // namespace tolvane::ipc
