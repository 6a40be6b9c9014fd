/*
 * Checks how espeak-ng is started and what it returns for single words, running each scenario in a
 * child process because the library's state lasts as long as its process. A scenario is a function
 * that returns a text of mismatches; the child prints it and turns it into an exit code, which the
 * parent tests. One scenario follows a good start and its phonemes, and the others follow a first
 * start with an unusable data folder, whose failure must last.
 */
#include "local_tts/espeak_fallback.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;

// The folder of a working installation, given as a macro by the build.
const fs::path DEBIAN_DATA = TOLVANE_TEST_ESPEAK_DATA;
constexpr std::string_view NO_LANG_ERROR =
    "espeak_SetVoiceByName('en') failed (code 2) — lang/ subdirectory may be missing from "
    "espeak-ng-data";

// espeak-ng starts once per process, so every start is checked in a process of
// its own: the child reports the first mismatch on stderr and exits with 1.
void expect_in_fresh_process(const std::function<std::string()>& check) {
    // In this style the child runs the test program anew instead of continuing from a fork, so it
    // does not inherit a library already started here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches whatever is on stderr, so the exit code alone decides. A failed
    // GoogleTest check inside the child would not be reported by the parent, which is why the
    // checks return text instead.
    EXPECT_EXIT(
        {
            const std::string mismatch = check();
            std::cerr << mismatch;
            std::exit(mismatch.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Gives an empty string when the texts agree, so results can simply be appended and an empty total
// means success.
std::string expect_equal(std::string_view what, std::string_view actual,
                         std::string_view expected) {
    if (actual == expected) return {};
    return std::string(what) + ": got \"" + std::string(actual) + "\", expected \"" +
           std::string(expected) + "\"\n";
}

TEST(EspeakStart, StartsOnceAndPhonemisesWordsInBritishEnglishIpa) {
    expect_in_fresh_process([] {
        std::string mismatch;
        // Must come before the start: until then a lookup gives no value at all.
        if (espeak_phonemes("hello")) mismatch += "phonemes before the start\n";
        std::ostringstream out;
        if (!start_espeak_once(DEBIAN_DATA, out) || !espeak_ready()) mismatch += "start failed\n";
        mismatch += expect_equal("log", out.str(),
                                 "[local_tts] eSpeak-ng initialized (sample rate: 22050)\n");
        // Later starts do nothing, whatever folder they name.
        std::ostringstream again;
        // The folder does not exist, yet the call succeeds, because it returns without looking at
        // it.
        if (!start_espeak_once("/nonexistent", again)) mismatch += "second start failed\n";
        mismatch += expect_equal("second log", again.str(), "");
        // The dash expects an empty string, which differs from no value: the word was processed
        // but has no sound. A missing value would show up as "(nothing)".
        const struct {
            const char* word;
            const char* phonemes;
        } words[] = {{"hello", "həlˈəʊ"},
                     {"Zarquon", "zˈɑːkwɒn"},
                     {"well-known", "wˈɛlnˈəʊn"},
                     {"thought", "θˈɔːt"},
                     {"\u2014", ""}};
        for (const auto& w : words) {
            mismatch +=
                expect_equal(w.word, espeak_phonemes(w.word).value_or("(nothing)"), w.phonemes);
        }
        // The length is given because a plain literal would end at the NUL and pass just "he". A
        // word with a NUL inside must give no value.
        if (espeak_phonemes(std::string_view("he\0llo", 6))) mismatch += "NUL word voiced\n";
        return mismatch;
    });
}

enum class BadFolder { Empty, WithoutLang, HoldingNul };

// Builds the folder inside `scratch`, which the child removes before it exits.
fs::path make_folder(BadFolder kind, const fs::path& scratch) {
    switch (kind) {
        case BadFolder::Empty:
            return scratch;
        case BadFolder::WithoutLang:
            // espeak-ng's own files without the voice definitions.
            for (const auto& entry : fs::directory_iterator(DEBIAN_DATA)) {
                // Links everything except the voice definitions, so the failure can come from
                // their absence alone.
                if (entry.path().filename() != "lang") {
                    fs::create_symlink(entry.path(), scratch / entry.path().filename());
                }
            }
            return scratch;
        case BadFolder::HoldingNul:
            // The length of 24 keeps the bytes after the NUL, which a plain C string would lose.
            // "/usr/lib" has 8 bytes, so the NUL is at position 8, as the expected error says.
            return fs::path(std::string("/usr/lib\0/espeak-ng-data", 24));
    }
    return {};
}

// Each folder gets its own process, since a first failure would otherwise decide the cases after
// it.
TEST(EspeakStart, ABadDataFolderFailsTheFirstStartForGood) {
    const struct {
        BadFolder folder;
        std::string error;
    } cases[] = {
        {BadFolder::Empty, std::string(NO_LANG_ERROR)},
        {BadFolder::WithoutLang, std::string(NO_LANG_ERROR)},
        {BadFolder::HoldingNul,
         "invalid espeak data path: nul byte found in provided data at position: 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        expect_in_fresh_process([&] {
            // Created inside the check so that its destructor runs when the check returns. The
            // std::exit that follows does not destroy local objects.
            const testing::TempDir scratch;
            std::ostringstream out;
            const auto started = start_espeak_once(make_folder(c.folder, scratch.path()), out);
            std::string mismatch =
                expect_equal("error", started ? "(started)" : started.error(), c.error);
            mismatch += expect_equal("log", out.str(), "");
            // Not retried: a later start with good data leaves espeak-ng off.
            if (!start_espeak_once(DEBIAN_DATA, out) || espeak_ready()) {
                mismatch += "a later start changed the outcome\n";
            }
            if (espeak_phonemes("hello")) mismatch += "phonemes after a failed start\n";
            return mismatch;
        });
    }
}

}  // namespace
}  // namespace tolvane::local_tts
