/*
 * Checks the table of voice styles from raw bytes to blended rows. Voice files are decoded into
 * little-endian floats, kept by file stem, and read one row at a time, with the phoneme count
 * choosing the row. Numbered voices give known values by base, row and column, so a check can tell
 * whether the right slice was returned. The folder tests go through VoiceTable::load, while the
 * row and blend tests insert voices directly and need no disk.
 */
#include "local_tts/voice_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "numbered_voices.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

using testing::numbered_style;
using testing::numbered_voice;
using testing::TempDir;
using testing::voice_file_bytes;
using testing::write_file;

// Two different bases, so that in a blend the share of one voice can be told from the share of the
// other.
constexpr float HEART = 1000.0F;
constexpr float EMMA = 2000.0F;

TEST(DecodeVoiceFloats, ReadsLittleEndianFloatsAndDropsATrailingPartialGroup) {
    // Three floats and three loose bytes make 15 bytes: three whole groups of four, with the last
    // three bytes dropped. The values are exact in binary, so they can be compared with plain
    // equality.
    const std::string bytes =
        voice_file_bytes({1.0F, -2.5F, 0.15625F}) + std::string("\x01\x02\x03");
    EXPECT_THAT(decode_voice_floats(bytes), ::testing::ElementsAre(1.0F, -2.5F, 0.15625F));
    EXPECT_THAT(decode_voice_floats("\x00\x00\x80"), ::testing::IsEmpty());
}

// The temporary folder starts without "voices" in it; each test makes the folder, or whatever
// stands in its place, before calling load.
class VoiceFolder : public ::testing::Test {
protected:
    TextResult<VoiceTable> load() { return VoiceTable::load(m_dir / "voices", m_out); }

    TempDir m_dir;
    std::ostringstream m_out;
};

TEST_F(VoiceFolder, KeepsRightSizedBinFilesAndSkipsTheRest) {
    const std::string voice = voice_file_bytes(numbered_voice(HEART));
    write_file(m_dir / "voices/af_heart.bin", voice);
    // One float short. A voice is 510 rows of 256 floats of 4 bytes, 522240 bytes in all, so this
    // file has 522236.
    write_file(m_dir / "voices/bf_short.bin", voice.substr(0, VOICE_FILE_BYTES - 4));
    write_file(m_dir / "voices/AF_X.BIN", voice);
    write_file(m_dir / "voices/af_heart.txt", voice);

    const auto table = load();

    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->size(), 1U);
    EXPECT_EQ(table->style("af_heart", 7).value()[3], numbered_style(HEART, 7, 3));
    // The upper-case extension is passed over without a log line; only the ".bin" file of the
    // wrong size is logged.
    EXPECT_EQ(table->style("AF_X", 7).error(), "voice not found: AF_X");
    EXPECT_EQ(m_out.str(),
              "[local_tts] skipping voice bf_short: expected 522240 bytes, got 522236\n");
}

// An undecodable file name neither fails the load nor loses the data, unlike in list_voice_files,
// which leaves such a file out.
TEST_F(VoiceFolder, AStemThatIsNotUtf8NamesTheEmptyVoice) {
    write_file(m_dir / "voices/\xff\xfe.bin", voice_file_bytes(numbered_voice(HEART)));
    const auto table = load();
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->style("", 2).value()[0], numbered_style(HEART, 2, 0));
}

// A missing folder is no error for the load; the lack of voices shows only when a style is asked
// for.
TEST_F(VoiceFolder, AMissingFolderGivesAnEmptyTable) {
    const auto table = load();
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->size(), 0U);
    EXPECT_EQ(table->style("af_heart", 0).error(), "voice not found: af_heart");
}

// Only a missing folder is forgiven. Other file system errors end the whole load with the system's
// text, in contrast to a file of the wrong size, which is just skipped.
TEST_F(VoiceFolder, AFolderThatCannotBeListedOrAVoiceThatCannotBeReadFailsTheLoad) {
    write_file(m_dir / "voices", "a file where the folder should be");
    EXPECT_EQ(load().error(), "Not a directory (os error 20)");

    // The plain file has to go before a real folder can be made under the same name. The folder
    // then holds a directory that is named like a voice.
    std::filesystem::remove(m_dir / "voices");
    std::filesystem::create_directories(m_dir / "voices/af_folder.bin");
    EXPECT_EQ(load().error(), "Is a directory (os error 21)");
}

// A phoneme count and the row that it must select.
struct RowCase {
    std::size_t phoneme_count;
    std::size_t row;

    // GoogleTest finds this by argument-dependent lookup and prints it for the parameter, in place
    // of the raw bytes of the struct.
    friend void PrintTo(const RowCase& example, std::ostream* out) {
        *out << example.phoneme_count << " phonemes";
    }
};

class StyleRow : public ::testing::TestWithParam<RowCase> {};

// The row is the smaller of the phoneme count and 509, the last of the 510 rows.
TEST_P(StyleRow, IsThePhonemeCountCappedAtTheLastRow) {
    VoiceTable table;
    table.insert("af_heart", numbered_voice(HEART));
    const auto style = table.style("af_heart", GetParam().phoneme_count);
    ASSERT_TRUE(style) << style.error();
    // Fatal on purpose: front() and back() below need a style that is not empty.
    ASSERT_EQ(style->size(), STYLE_LENGTH);
    EXPECT_EQ(style->front(), numbered_style(HEART, GetParam().row, 0));
    // Checking both ends shows that the slice starts at the row's first float and stops before the
    // next row.
    EXPECT_EQ(style->back(), numbered_style(HEART, GetParam().row, STYLE_LENGTH - 1));
}

// The cases surround the cap: 509 is the last count with a row of its own, and 510 and 600 fall
// back to row 509.
INSTANTIATE_TEST_SUITE_P(Counts, StyleRow,
                         ::testing::Values(RowCase{0, 0}, RowCase{3, 3}, RowCase{508, 508},
                                           RowCase{509, 509}, RowCase{510, 509},
                                           RowCase{600, 509}));

// insert takes data of any length, so the size is checked when a row is read. Row 1 ends at float
// (1 + 1) * 256 = 512, beyond the 300 given, while row 0 needs only 256 and is served.
TEST(VoiceStyle, AVoiceShorterThanTheRowIsRefused) {
    VoiceTable table;
    table.insert("af_stub", std::vector<float>(300, 0.5F));
    EXPECT_EQ(table.style("af_stub", 1).error(),
              "voice data too short for index 1: expected 512 floats, got 300");
    EXPECT_TRUE(table.style("af_stub", 0));
}

// The ratio passed in and the weight it must really have are kept apart, because a ratio that is
// not above zero counts as no blend.
struct MixCase {
    std::string name;
    std::optional<std::string_view> mix_voice;
    float ratio;
    float expected_weight_of_mix;  // 0: the plain voice

    friend void PrintTo(const MixCase& example, std::ostream* out) { *out << example.name; }
};

class MixedStyle : public ::testing::TestWithParam<MixCase> {};

// The result is other * weight + voice * (1 - weight) for each column. The ratio is not capped at
// 1: with 1.5 the result is 1.5 times the mix voice minus half the plain voice.
TEST_P(MixedStyle, BlendsOnlyWithAMixVoiceAndARatioAboveZero) {
    VoiceTable table;
    table.insert("af_heart", numbered_voice(HEART));
    table.insert("bf_emma", numbered_voice(EMMA));
    const MixCase& mix = GetParam();

    const auto style = table.mixed_style("af_heart", 12, mix.mix_voice, mix.ratio);

    ASSERT_TRUE(style) << style.error();
    ASSERT_EQ(style->size(), STYLE_LENGTH);
    // The first column, one inside and the last are sampled, so a blend that stops early is
    // noticed.
    for (const std::size_t column : {std::size_t{0}, std::size_t{100}, STYLE_LENGTH - 1}) {
        const float voice = numbered_style(HEART, 12, column);
        const float other = numbered_style(EMMA, 12, column);
        const float weight = mix.expected_weight_of_mix;
        EXPECT_FLOAT_EQ((*style)[column], other * weight + voice * (1.0F - weight)) << column;
    }
}

// NaN is not greater than zero, so it selects the plain voice and does not spread into the style.
// The case names become parts of the test names, which is why they use only letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ratios, MixedStyle,
                         ::testing::Values(MixCase{"quarter", "bf_emma", 0.25F, 0.25F},
                                           MixCase{"whole", "bf_emma", 1.0F, 1.0F},
                                           MixCase{"beyond_the_mix_voice", "bf_emma", 1.5F, 1.5F},
                                           MixCase{"zero_ratio", "bf_emma", 0.0F, 0.0F},
                                           MixCase{"negative_ratio", "bf_emma", -0.5F, 0.0F},
                                           MixCase{"nan_ratio", "bf_emma",
                                                   std::numeric_limits<float>::quiet_NaN(), 0.0F},
                                           MixCase{"no_mix_voice", std::nullopt, 0.7F, 0.0F}),
                         [](const auto& test) { return test.param.name; });

TEST(MixedStyle, NamesTheMissingVoiceOrMixVoice) {
    VoiceTable table;
    table.insert("af_heart", numbered_voice(HEART));
    EXPECT_EQ(table.mixed_style("af_heart", 3, "bf_nobody", 0.5F).error(),
              "voice not found: bf_nobody");
    // Here the mix voice exists and the main one does not, so the error has to name the main
    // voice.
    EXPECT_EQ(table.mixed_style("af_nobody", 3, "af_heart", 0.5F).error(),
              "voice not found: af_nobody");
    // With no blend the mix voice is never looked up.
    EXPECT_TRUE(table.mixed_style("af_heart", 3, "bf_nobody", 0.0F));
}

}  // namespace
}  // namespace tolvane::local_tts
