// The voices on disk: ".bin" stems, sorted by bytes, nothing else.

#include "local_tts/voice_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "local_tts/model_files.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;
using Names = std::vector<std::string>;

// Only the last extension is removed, so "x.bin.bin" becomes "x.bin", and it must be in lower
// case, so "A.BIN" is left out. A file called just ".bin" has no extension for std::filesystem and
// is left out too, as is a name that is not valid UTF-8.
TEST(ListVoiceFiles, StemsOfBinFilesInByteOrder) {
    const struct {
        Names files;
        // Byte order puts upper case before lower case: 'Z' is 0x5A and 'a' is 0x61, so "Zed"
        // comes before "af_alloy".
        Names expected;
    } cases[] = {
        {{"b.bin", "a.bin", "c.txt", "A.BIN"}, {"a", "b"}},
        {{"bm_lewis.bin", "Zed.bin", "af_alloy.bin"}, {"Zed", "af_alloy", "bm_lewis"}},
        // Whatever the size, an empty file included; a temporary leftover is not a voice.
        {{"af_sky.bin.tmp", "empty.bin", ".bin", "x.bin.bin"}, {"empty", "x.bin"}},
        {{"caf\xC3\xA9.bin", "bad\xFF.bin"}, {"caf\xC3\xA9"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const TempDir app;
        const fs::path voices = voices_dir(zarozav_model_dir(app.path()));
        // The folder is created even for the case without files, so that case tests an empty
        // folder and not a missing one.
        fs::create_directories(voices);
        for (const std::string& file : c.files)
            write_file(voices / file, file == "empty.bin" ? "" : "v");
        EXPECT_EQ(list_voice_files(app.path()), c.expected);
    }
}

// The list has no error to report: a missing folder and a plain file at the folder's path both
// read as no voices.
TEST(ListVoiceFiles, NoFolderIsAnEmptyList) {
    const TempDir app;
    EXPECT_TRUE(list_voice_files(app.path()).empty());
    write_file(zarozav_model_dir(app.path()) / "voices", "a file, not a folder");
    EXPECT_TRUE(list_voice_files(app.path()).empty());
}

}  // namespace
}  // namespace tolvane::local_tts
