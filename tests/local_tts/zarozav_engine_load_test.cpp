/*
 * Breaks one piece of a loadable pair of zarozav folders at a time and checks the error that
 * ZarozavEngine::load returns. Each case pairs a function that damages freshly made folders with a
 * matcher for the error text, and one parameterized body makes, damages, loads and compares. Two
 * tests stand apart: a missing voices folder, which still loads, and a failed eSpeak start, which
 * is played through in a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

#include "local_tts/zarozav_engine.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"
#include "zarozav_folders.hpp"

namespace tolvane::local_tts {
namespace {

using ::testing::HasSubstr;
using ::testing::Matcher;
using ::testing::StartsWith;
using testing::write_file;
using testing::ZarozavFolders;

// The matcher built from this text compares the whole error, so these cases also require that no
// file name or prefix is added to it.
const char* const NO_SUCH_FILE = "No such file or directory (os error 2)";

// A plain string given for the error becomes an equality matcher, while StartsWith fixes just the
// prefix where the rest of the text comes from ONNX Runtime.
struct LoadFailure {
    std::string name;
    std::function<void(const ZarozavFolders&)> damage;
    Matcher<const std::string&> error;

    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be
    // printed as raw bytes.
    friend void PrintTo(const LoadFailure& failure, std::ostream* out) { *out << failure.name; }
};

class LoadFailures : public ::testing::TestWithParam<LoadFailure> {
protected:
    static void SetUpTestSuite() { testing::use_test_onnx_runtime(); }
};

// Each case gets its own temporary directory, so damage done for one cannot reach the next.
TEST_P(LoadFailures, FailTheLoadWithTheirCause) {
    testing::TempDir dir;
    const ZarozavFolders folders = testing::make_zarozav_folders(dir.path());
    // Must come between making the folders and loading. A remove of a misspelled path does nothing
    // and does not throw, but the load would then succeed and the ASSERT_FALSE below would catch
    // it.
    GetParam().damage(folders);
    std::ostringstream out;

    const auto engine = ZarozavEngine::load(folders.resources, folders.model, out);

    ASSERT_FALSE(engine);
    EXPECT_THAT(engine.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LoadFailures,
    ::testing::Values(
        LoadFailure{
            "lexicon_missing",
            [](const auto& f) { std::filesystem::remove(f.resources / "tolvane_lexicon.json"); },
            NO_SUCH_FILE},
        LoadFailure{"lexicon_without_silver",
                    [](const auto& f) {
                        // The text is 12 characters long, so column 12 is the closing brace, the
                        // point where the object ends without the field.
                        write_file(f.resources / "tolvane_lexicon.json", R"({"gold": {}})");
                    },
                    "missing field `silver` at line 1 column 12"},
        LoadFailure{
            "vocabulary_missing",
            [](const auto& f) { std::filesystem::remove(f.resources / "tolvane_vocab.json"); },
            NO_SUCH_FILE},
        LoadFailure{
            "vocabulary_id_negative",
            [](const auto& f) { write_file(f.resources / "tolvane_vocab.json", R"({"a": -1})"); },
            "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        LoadFailure{
            "model_missing",
            [](const auto& f) { std::filesystem::remove(f.model / "zarozav-v1.0-q8.onnx"); },
            StartsWith("ONNX inference error: ")},
        LoadFailure{
            "model_not_a_model",
            [](const auto& f) { write_file(f.model / "zarozav-v1.0-q8.onnx", "not a model"); },
            StartsWith("ONNX inference error: ")},
        LoadFailure{"voices_not_a_folder",
                    [](const auto& f) {
                        // The folder has to go first, since a regular file cannot be written under
                        // a name that a directory holds. An absent folder is no error, as the test
                        // after the cases shows, but a file in its place is.
                        std::filesystem::remove_all(f.model / "voices");
                        write_file(f.model / "voices", "");
                    },
                    "Not a directory (os error 20)"},
        LoadFailure{
            "voice_file_unreadable",
            [](const auto& f) { std::filesystem::create_directory(f.model / "voices/af_dir.bin"); },
            "Is a directory (os error 21)"}),
    [](const auto& test) { return test.param.name; });

// This runs in the parameterized fixture for its runtime set-up but has no parameter, so GetParam
// must not be called here. The missing voices surface at synthesis, not at load.
TEST_F(LoadFailures, WithoutAVoicesFolderTheEngineLoadsAndEverySynthesisNamesTheVoice) {
    testing::TempDir dir;
    const ZarozavFolders folders = testing::make_zarozav_folders(dir.path());
    std::filesystem::remove_all(folders.model / "voices");
    std::ostringstream out;

    const auto engine = ZarozavEngine::load(folders.resources, folders.model, out);

    ASSERT_TRUE(engine) << engine.error();
    EXPECT_THAT(out.str(), HasSubstr("[local_tts] loaded 0 voices\n"));
    EXPECT_EQ(engine->synthesize("one", "af_heart", 0.0F, 1.0F, std::nullopt).error(),
              "voice not found: af_heart");
}

// Turns either result into one line, so the child process below can report both loads through
// stderr.
std::string outcome(const TextResult<ZarozavEngine>& engine) {
    return engine ? "loaded" : engine.error();
}

// espeak-ng starts once per process, so the start that fails runs in a
// process of its own.
TEST(ZarozavEngineEspeakDeathTest, AFailedStartFailsThatLoadAndEveryLaterOne) {
    // The threadsafe style starts the test binary again for the child and runs this test from its
    // top, so the folders below are also made in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::use_test_onnx_runtime();
    testing::TempDir dir;
    const ZarozavFolders folders = testing::make_zarozav_folders(dir.path());
    const auto broken = dir / "broken_resources";
    // copy_symlinks keeps espeak-ng-data a link in the copy. Followed instead, it would become a
    // full directory, and the plain remove below throws on one that is not empty.
    std::filesystem::copy(
        folders.resources, broken,
        std::filesystem::copy_options::copy_symlinks | std::filesystem::copy_options::recursive);
    std::filesystem::remove(broken / "espeak-ng-data");
    // An empty directory stands where the data was, so the path exists but eSpeak finds nothing to
    // start from. Lexicon and vocabulary remain intact in the copy.
    std::filesystem::create_directory(broken / "espeak-ng-data");

    // The second load uses the undamaged folders, so its error can only come from the state the
    // first one left in the process. Exit code 0 shows that both loads returned instead of
    // crashing, and the regex is matched against the child's stderr.
    EXPECT_EXIT(
        {
            std::ostringstream out;
            const auto first = ZarozavEngine::load(broken, folders.model, out);
            const auto second = ZarozavEngine::load(folders.resources, folders.model, out);
            std::cerr << "first: " << outcome(first) << "\nsecond: " << outcome(second) << "\n";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "first: eSpeak-ng init failed: espeak_[^\n]*\n"
        "second: eSpeak-ng was not initialized \\(previous init failed\\)");
}

}  // namespace
}  // namespace tolvane::local_tts
