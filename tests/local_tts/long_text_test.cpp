#include "local_tts/long_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "local_tts/zarozav_engine.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"
#include "zarozav_folders.hpp"

namespace tolvane::local_tts {
namespace {

using ::testing::IsEmpty;
using ::testing::StartsWith;

// A sentence of 112 bytes: two never share a 200-byte chunk.
std::string sentence(std::string_view word) {
    std::string text;
    while (text.size() + word.size() + 2 <= 112) text.append(word).append(" ");
    text.append(word).append(".");
    return text;
}

class LongText : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::use_test_onnx_runtime();
        s_dir = new testing::TempDir;
        const auto folders = testing::make_zarozav_folders(s_dir->path());
        std::ostringstream out;
        auto engine = ZarozavEngine::load(folders.resources, folders.model, out);
        ASSERT_TRUE(engine) << engine.error();
        s_engine = new ZarozavEngine(std::move(*engine));
    }
    static void TearDownTestSuite() {
        delete s_engine;
        delete s_dir;
    }

    static TextResult<TtsSamples> long_text(std::string_view text) {
        return synthesize_long_text(*s_engine, text, "af_heart", 0.25F, 1.1F, "bf_emma");
    }
    static TtsSamples alone(std::string_view text) {
        return s_engine->synthesize(text, "af_heart", 0.25F, 1.1F, "bf_emma").value();
    }

    static inline testing::TempDir* s_dir = nullptr;
    static inline ZarozavEngine* s_engine = nullptr;
};

TEST_F(LongText, JoinsTheChunksInOrderWithNothingBetween) {
    const std::vector<std::string> sentences{sentence("one"), sentence("two"), sentence("three"),
                                             sentence("one two"), sentence("three one")};
    std::string text;
    TtsSamples expected;
    for (const std::string& each : sentences) {
        text.append(each).append(" ");
        const TtsSamples part = alone(each);
        expected.insert(expected.end(), part.begin(), part.end());
    }

    const auto samples = long_text(text);

    ASSERT_TRUE(samples) << samples.error();
    EXPECT_EQ(*samples, expected);
}

TEST_F(LongText, AFailingChunkEndsTheCallWithItsErrorAndNoSamples) {
    const std::string text = sentence("one") + " " + sentence("two") + " " + sentence("bad") + " " +
                             sentence("three") + " " + sentence("one");
    const auto samples = long_text(text);
    ASSERT_FALSE(samples);
    EXPECT_THAT(samples.error(), StartsWith("ONNX inference error: "));
}

TEST_F(LongText, AShortTextIsOneSynthesisAndALongBlankOneNone) {
    EXPECT_EQ(long_text("").value(), alone(""));
    EXPECT_EQ(long_text(std::string(150, ' ')).value(), alone(""));
    EXPECT_THAT(long_text(std::string(300, ' ')).value(), IsEmpty());
}

}  // namespace
}  // namespace tolvane::local_tts
