/*
 * Writes small vocabulary files to a temporary folder and loads them, checking the symbol-to-id
 * map, the log line and the error texts. A good file gives a map whose lookups return an optional
 * id and logs its token count. A missing or malformed file gives an error with an exact message
 * and logs nothing.
 */
#include "local_tts/vocab.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

TEST(VocabLoad, MapsSymbolsToIdsOverTheWholeUnsigned32BitRange) {
    testing::TempDir dir;
    // Id 0 and the largest value, 4294967295, are both valid, and "aɪ" is one symbol of two
    // characters, so the file holds 4 tokens.
    testing::write_file(dir / "vocab.json", R"({"a": 1, "ə": 0, "ˈ": 4294967295, "aɪ": 7})");
    std::ostringstream out;
    const auto vocab = load_vocab(dir / "vocab.json", out);
    ASSERT_TRUE(vocab) << vocab.error();
    EXPECT_EQ(out.str(), "[local_tts] loaded zarozav vocab: 4 tokens\n");
    EXPECT_EQ(vocab->id_of("a"), 1u);
    // Zero is a real id, so callers must test whether the optional holds a value, not whether the
    // id is non-zero.
    EXPECT_EQ(vocab->id_of("ə"), 0u);
    EXPECT_EQ(vocab->id_of("ˈ"), 4294967295u);
    EXPECT_EQ(vocab->id_of("b"), std::nullopt);
}

// The messages are compared whole, position included. 4294967296 is one above the largest id; six
// characters precede its ten digits, hence column 16.
TEST(VocabLoad, FailsWithTheFileSystemsOrTheParsersMessageAndLogsNothing) {
    const struct {
        const char* contents;  // nullptr: no file
        const char* error;
    } cases[] = {
        {nullptr, "No such file or directory (os error 2)"},
        {R"({"a": -1})", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        {R"({"a": 4294967296})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        {R"({"a": 1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 9"},
        {R"({"a": "1"})", "invalid type: string \"1\", expected u32 at line 1 column 9"},
        {R"({"a": 1, "a": 2})", "duplicate field `a` at line 1 column 12"},
        {R"(["a"])", "invalid type: sequence, expected a map at line 1 column 0"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case keeps the case without a file from finding the one an
        // earlier case wrote.
        testing::TempDir dir;
        if (c.contents != nullptr) testing::write_file(dir / "vocab.json", c.contents);
        std::ostringstream out;
        const auto vocab = load_vocab(dir / "vocab.json", out);
        ASSERT_FALSE(vocab) << (c.contents ? c.contents : "(no file)");
        EXPECT_EQ(vocab.error(), c.error) << (c.contents ? c.contents : "(no file)");
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
}  // namespace tolvane::local_tts
