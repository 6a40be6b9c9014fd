// Reading order of PDF pages laid out by a real typesetter: groff's justified
// columns, whose lines sit level across the gutter and whose paragraph gaps
// leave only a line or two beside each other.

#include <gtest/gtest.h>

#include <string>

#include "documents/pdf/pdf_text_extraction.hpp"
#include "pdf_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::documents {
namespace {

// The text with every run of white space made one space.
std::string words_of(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out.push_back(space ? ' ' : c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

struct TypesetCase {
    std::string source;  // under tests/fixtures/documents
    std::string words;   // the whole text in reading order
};

void PrintTo(const TypesetCase& c, std::ostream* out) {
    *out << c.source;
}

class TypesetPdfText : public ::testing::TestWithParam<TypesetCase> {};

TEST_P(TypesetPdfText, ReadsEachColumnWholeBeforeTheNext) {
    testing::TempDir folder;
    const auto pdf = folder / "typeset.pdf";
    testing::typeset_pdf(std::string(TOLVANE_DOCUMENT_FIXTURES) + "/" + GetParam().source, pdf);
    auto text = extract_pdf_text(testing::read_file(pdf));
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(words_of(*text), GetParam().words) << *text;
}

INSTANTIATE_TEST_SUITE_P(
    Groff, TypesetPdfText,
    ::testing::Values(
        // Before: the second column's paragraph came between the first column's.
        TypesetCase{"two_columns.ms",
                    "The ferry left the harbour before dawn with a cargo of salt and letters. Its "
                    "captain had sailed the strait for thirty years and trusted no chart. Fog lay "
                    "on the water until the bell of the lighthouse sounded twice. Passengers "
                    "gathered on the deck and watched the cliffs come closer. At noon the wind "
                    "turned and the sails filled from the west. The crew sang while they hauled "
                    "the ropes and coiled them on the boards. "
                    // The second column.
                    "Evening brought the lights of the far town and the smell of bread."},
        // Before: the heading was joined to the line beside it in the second column.
        TypesetCase{"column_heading.ms",
                    "1. The Crossing The ferry left the harbour before dawn with a cargo of salt "
                    "and letters for the island. Its captain trusted no chart. Fog lay on the "
                    "water until the bell of the lighthouse sounded twice. Passengers gathered on "
                    "the deck to watch the cliffs. At noon the wind turned and the sails filled "
                    "from the west. The crew sang while they hauled the ropes and coiled them on "
                    "the boards of the deck. Gulls followed the wake and cried over the spray. By "
                    "the third hour the island rose out of the haze, green and grey, and the "
                    "children ran to the rail to "
                    // The second column.
                    "see it. The cook rang his pan and called them all below for bread and soup. "
                    "Evening brought the lights of the far town."}),
    [](const ::testing::TestParamInfo<TypesetCase>& param_info) {
        std::string name = param_info.param.source;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace tolvane::documents
