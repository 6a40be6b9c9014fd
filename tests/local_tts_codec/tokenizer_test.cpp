/*
 * Checks that a tokenizer built from JSON turns text into the exact ids, and answers bad input
 * with the exact error text. A shared fixture, read from disk, serves the cases for the whole
 * encoding pipeline; the other suites write a tiny tokenizer.json inline, so vocabulary, merges
 * and expected ids can be read side by side. Loading and encoding both return a result holding a
 * value or an error, so the tests assert which one they got before reading it.
 */
#include "local_tts_codec/tokenizer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

using Ids = std::vector<std::uint32_t>;

// Loaded on the first call and kept for the rest of the run. A failed load throws out of the
// initialiser, which leaves the static unset: the calling test fails with the load error and the
// next call tries again.
const Tokenizer& fixture() {
    static const Tokenizer tokenizer = [] {
        auto loaded = Tokenizer::load(TOLVANE_CODEC_FIXTURES "/tokenizer.json");
        if (!loaded) throw std::runtime_error(loaded.error());
        return std::move(*loaded);
    }();
    return tokenizer;
}

// The name becomes part of the test's name, so it must be unique in its suite and hold only
// letters, digits and underscores.
struct EncodeCase {
    const char* name;
    std::string text;
    AddSpecialTokens special;
    Ids expected;
};

class EncodeFixture : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeFixture, GivesTheIdsOfTheWholePipeline) {
    const auto ids = fixture().encode(GetParam().text, GetParam().special);
    ASSERT_TRUE(ids) << ids.error();
    EXPECT_EQ(*ids, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeFixture,
    ::testing::Values(
        // Lower-cased, cut at spaces and before punctuation, merged, framed by the template.
        EncodeCase{
            "words_and_punctuation", "Hello World!", AddSpecialTokens::Yes, {0, 16, 19, 10, 1}},
        EncodeCase{"without_special_tokens", "Hello World!", AddSpecialTokens::No, {16, 19, 10}},
        // "l l" outranks "e l" although "e l" comes first in the word.
        EncodeCase{"lowest_rank_merges_first", "ell", AddSpecialTokens::No, {4, 13}},
        // A decomposed "é" is composed before the "t é" merge sees it.
        EncodeCase{"normalised_before_merging", "te\xCC\x81", AddSpecialTokens::No, {21}},
        // Unknown characters next to each other become one unknown token.
        EncodeCase{"unknown_characters_fuse", "xyz he", AddSpecialTokens::No, {2, 14}},
        // Added tokens are matched on the raw text, without the normaliser.
        EncodeCase{
            "added_token_inside_text", "hello</s>World", AddSpecialTokens::Yes, {0, 16, 1, 19, 1}},
        EncodeCase{"empty_text", "", AddSpecialTokens::Yes, {0, 1}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct SmallCase {
    const char* name;
    std::string json;
    std::string text;
    Ids expected;
};

class EncodeSmall : public ::testing::TestWithParam<SmallCase> {};

TEST_P(EncodeSmall, FollowsTheFilesSettings) {
    auto tokenizer = Tokenizer::from_json(GetParam().json);
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    // Special tokens are asked for in every case, yet the expected ids hold none: these files
    // define no template that would add them.
    const auto ids = tokenizer->encode(GetParam().text, AddSpecialTokens::Yes);
    ASSERT_TRUE(ids) << ids.error();
    EXPECT_EQ(*ids, GetParam().expected);
}

// In "abc a" the word "abc" starts as "a", "##b", "##c"; the merge drops the inner prefix and
// gives "ab" (2), "##c" (3) stays, and the second word is "a" (0). In the fallback case "é" has no
// entry, so its two UTF-8 bytes C3 and A9 become 1 and 2. The two byte-level cases also cover both
// spellings of a merge, a pair and a single string split at the space.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeSmall,
    ::testing::Values(
        // The space before a word is part of it, written as U+0120.
        SmallCase{"byte_level",
                  R"({"pre_tokenizer": {"type": "ByteLevel", "add_prefix_space": false},
                      "post_processor": {"type": "ByteLevel"},
                      "model": {"type": "BPE", "vocab": {"a": 0, "Ġ": 1, "b": 2, "Ġb": 3},
                                "merges": [["Ġ", "b"]]}})",
                  "a b",
                  {0, 3}},
        SmallCase{"byte_level_prefix_space",
                  R"({"pre_tokenizer": {"type": "ByteLevel", "add_prefix_space": true},
                      "model": {"type": "BPE", "vocab": {"Ġ": 1, "b": 2, "Ġb": 3},
                                "merges": ["Ġ b"]}})",
                  "b",
                  {3}},
        SmallCase{"continuing_subword_prefix",
                  R"({"pre_tokenizer": {"type": "WhitespaceSplit"},
                      "model": {"type": "BPE", "continuing_subword_prefix": "##",
                                "vocab": {"a": 0, "##b": 1, "ab": 2, "##c": 3},
                                "merges": [["a", "##b"]]}})",
                  "abc a",
                  {2, 3, 0}},
        SmallCase{"byte_fallback",
                  R"({"model": {"type": "BPE", "byte_fallback": true,
                                "vocab": {"a": 0, "<0xC3>": 1, "<0xA9>": 2}, "merges": []}})",
                  "a\xC3\xA9",
                  {0, 1, 2}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct RefusalCase {
    const char* name;
    std::string json;
    std::string error;
};

class LoadRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The whole message is compared, so rewording an error in the loader breaks these cases. The
// normalizer case also has a model without vocabulary or merges, and still expects the normalizer
// to be the part that is named.
TEST_P(LoadRefusal, NamesWhatItCannotRead) {
    const auto tokenizer = Tokenizer::from_json(GetParam().json);
    ASSERT_FALSE(tokenizer);
    EXPECT_EQ(tokenizer.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusal,
    ::testing::Values(
        RefusalCase{"not_json", "{", "tokenizer.json is not a JSON object"},
        RefusalCase{"other_model", R"({"model": {"type": "Unigram", "vocab": []}})",
                    "unsupported model type `Unigram`"},
        RefusalCase{"other_normalizer",
                    R"({"normalizer": {"type": "Precompiled"}, "model": {"type": "BPE"}})",
                    "unsupported normalizer type `Precompiled`"},
        RefusalCase{"unk_outside_vocab",
                    R"({"model": {"type": "BPE", "unk_token": "?", "vocab": {}, "merges": []}})",
                    "unk_token `?` is not in the vocabulary"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// "a" is in the vocabulary and "b" is not: the whole call fails, and the id already found for "a"
// is not returned as a partial result.
TEST(Tokenizer, WithoutUnknownTokenAForeignCharacterIsAnError) {
    auto tokenizer =
        Tokenizer::from_json(R"({"model": {"type": "BPE", "vocab": {"a": 0}, "merges": []}})");
    ASSERT_TRUE(tokenizer) << tokenizer.error();
    const auto ids = tokenizer->encode("ab", AddSpecialTokens::No);
    ASSERT_FALSE(ids);
    EXPECT_EQ(ids.error(), "no vocabulary entry for `b`");
}

TEST(Tokenizer, AMissingFileGivesTheSystemsText) {
    const tolvane::testing::TempDir dir;
    const auto tokenizer = Tokenizer::load(dir / "tokenizer.json");
    ASSERT_FALSE(tokenizer);
    // Error 2 is ENOENT; the expected words are those Linux gives for it.
    EXPECT_EQ(tokenizer.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tolvane::local_tts_codec
