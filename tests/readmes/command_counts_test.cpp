// A module README that says how many commands its table holds says the
// number the table holds.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/command.hpp"
#include "project/commands.hpp"
#include "storyboard/commands.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

// The module name does double duty: it is the folder under src that holds the README and the
// suffix of the test's name.
struct CountedTable {
    std::string_view module;
    std::span<const command::Command> (*table)();

    friend void PrintTo(const CountedTable& c, std::ostream* out) { *out << c.module; }
};

// Every number written just before " commands".
std::vector<std::size_t> stated_counts(std::string_view text) {
    // Stays empty when the text states no number, which the test then reports as a mismatch.
    std::vector<std::size_t> counts;
    constexpr std::string_view WORD = " commands";
    for (std::size_t at = text.find(WORD); at != std::string_view::npos;
         at = text.find(WORD, at + 1)) {
        // Walks back from the space over the digits before it. In "12 commands" the word is found
        // at 2 and digits ends at 0, giving 12; in "many commands" it does not move and nothing is
        // added. The cast is needed because isdigit is undefined for negative values, which a char
        // of non-ASCII text can have.
        std::size_t digits = at;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
        if (digits < at)
            counts.push_back(std::stoul(std::string(text.substr(digits, at - digits))));
    }
    return counts;
}

class CommandCounts : public ::testing::TestWithParam<CountedTable> {};

TEST_P(CommandCounts, AreTheTableSize) {
    const std::string readme = testing::read_file(std::filesystem::path(TOLVANE_SOURCE_DIR) /
                                                  "src" / GetParam().module / "README.md");
    // Compared with a list of one, so the README must state the count exactly once: no count
    // fails, and so does a second one, even if it is right.
    EXPECT_EQ(stated_counts(readme), std::vector{GetParam().table().size()});
}

INSTANTIATE_TEST_SUITE_P(Readmes, CommandCounts,
                         ::testing::Values(CountedTable{"project", &project::command_table},
                                           CountedTable{"storyboard", &storyboard::command_table}),
                         [](const auto& tested) { return std::string(tested.param.module); });

}  // namespace
}  // namespace tolvane
