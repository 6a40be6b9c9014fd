// The voices folder: imports, the list with its display names, renames, and
// metadata.json kept whole under concurrent writers and unreadable content.

#include "audio/ref_audio.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/ref_audio_metadata.hpp"
#include "audio/ref_audio_validation.hpp"
#include "audio/wav_bytes.hpp"
#include "infra/paths.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

class Voices : public ::testing::Test {
protected:
    fs::path voices() const { return m_data / "voices"; }
    // A mono 16-bit recording of 48000 frames at 8000 Hz lasts 6.0 seconds, inside the 5 to 15
    // that an import accepts, so neither its length nor its format gets it refused.
    std::string source(std::string_view name) const {
        const fs::path path = m_data / "in" / name;
        write_file(path, testing::silent_wav(1, 1, 8000, 16, 8000 * 6));
        return path.string();
    }
    // Reduces the list to pairs of file name and display name, in the order given. A failed list
    // is recorded as a test failure and continues as an empty one.
    std::vector<std::pair<std::string, std::string>> listed() const {
        std::vector<std::pair<std::string, std::string>> out;
        auto list = list_ref_audios();
        EXPECT_TRUE(list.has_value()) << list.error();
        for (const RefAudioInfo& info : list.value_or(std::vector<RefAudioInfo>{})) {
            out.emplace_back(info.filename, info.display_name);
        }
        return out;
    }

    // Must stay above m_env: members are initialised in declaration order, and m_env's value is
    // taken from this folder's path.
    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(Voices, NoFolderListsNothingAndCreatesNothing) {
    EXPECT_TRUE(listed().empty());
    EXPECT_FALSE(fs::exists(voices()));
}

TEST_F(Voices, ImportNamesByIdAndRenameKeepsTheCondsFile) {
    const auto name = import_ref_audio(source("Narrator.wav"));
    ASSERT_TRUE(name.has_value()) << name.error();
    // A 36-character id and the four characters of .wav.
    EXPECT_EQ(name->size(), 40u);
    EXPECT_EQ(read_file(voices() / *name), read_file(m_data / "in" / "Narrator.wav"));
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{{*name, "Narrator"}}));

    // The file is replaced with one that has a second member, so the rename is seen to change
    // displayName alone; the exact text below also fixes the member order and the two-space
    // indent.
    write_file(voices() / "metadata.json",
               R"({")" + *name + R"(": {"displayName": "Narrator", "condsFile": "c.bin"}})");
    rename_ref_audio(*name, "Old Sailor");
    EXPECT_EQ(listed(), (std::vector<std::pair<std::string, std::string>>{{*name, "Old Sailor"}}));
    EXPECT_EQ(
        read_file(voices() / "metadata.json"),
        "{\n  \"" + *name +
            "\": {\n    \"displayName\": \"Old Sailor\",\n    \"condsFile\": \"c.bin\"\n  }\n}");
}

TEST_F(Voices, ExtensionIsKeptAsWrittenAndStemBecomesTheName) {
    struct Case {
        std::string source;
        std::string extension;
        std::string display_name;
    };
    // The upper-case .WAV survives, a name without an extension gains .wav, and from two.parts.wav
    // just the last part is dropped. The sources hold real WAV data, since an import checks the
    // content.
    for (const Case& c : {Case{"Loud.WAV", ".WAV", "Loud"}, Case{"take", ".wav", "take"},
                          Case{"two.parts.wav", ".wav", "two.parts"}}) {
        const auto name = import_ref_audio(source(c.source));
        ASSERT_TRUE(name.has_value()) << name.error();
        EXPECT_TRUE(name->ends_with(c.extension)) << *name;
        EXPECT_EQ(load_ref_audio_metadata().at(*name).display_name, c.display_name);
    }
}

// 4.WAV has the display name 0, which would sort first, yet it is left out because of its
// upper-case extension. Bytes decide the order: A (0x41) comes before a (0x61) and b (0x62). The
// file with no metadata entry shows the first eight characters of its stem, 01234567, and digits
// precede letters.
TEST_F(Voices, ListTakesOnlyLowerCaseWavByDisplayNameBytes) {
    write_file(voices() / "metadata.json",
               R"({"1.wav": {"displayName": "b"}, "2.wav": {"displayName": "A"},
                   "3.wav": {"displayName": "a"}, "4.WAV": {"displayName": "0"}})");
    for (const char* file :
         {"1.wav", "2.wav", "3.wav", "4.WAV", "notes.txt", "0123456789abcdef.wav"}) {
        write_file(voices() / file, "RIFF");
    }
    EXPECT_EQ(
        listed(),
        (std::vector<std::pair<std::string, std::string>>{
            {"0123456789abcdef.wav", "01234567"}, {"2.wav", "A"}, {"3.wav", "a"}, {"1.wav", "b"}}));
}

TEST_F(Voices, ImportFailuresNameTheirStepAndCopyNothing) {
    EXPECT_EQ(import_ref_audio((m_data / "in" / "gone.wav").string()).error(),
              "failed to copy ref audio: No such file or directory (os error 2)");
    // What validate_ref_audio refuses is never stored either, and is refused in its words.
    for (const auto& [wav, error] : std::vector<std::pair<std::string, std::string>>{
             {"not a recording", "Not a valid WAV file. Please select a .wav audio file."},
             {testing::silent_wav(1, 1, 1, 16, 2000),
              "Unsupported format (1 Hz sample rate). Please use a recording of 8000 to 384000 "
              "Hz."},
             {testing::silent_wav(1, 1, 8000, 16, 8000 * 20),
              "Audio is too long (20.0s). Maximum is 15 seconds."},
             {testing::silent_wav(1, 1, 8000, 16, 8000),
              "Audio is too short (1.0s). Minimum is 5 seconds."},
             {testing::silent_wav(1, 1, 8000, 24, 8000 * 6),
              "Unsupported format (24-bit Int). Please use 16-bit PCM or 32-bit float WAV."}}) {
        const fs::path refused = m_data / "in" / "refused.wav";
        write_file(refused, wav);
        EXPECT_EQ(import_ref_audio(refused.string()).error(), error);
    }
    const fs::path huge = m_data / "in" / "huge.wav";
    write_file(huge, testing::silent_wav(1, 1, 8000, 16, 100));
    // Grows the file to 52428801 bytes, one past the limit. The refusal comes in the words of the
    // copy step, not in validate_ref_audio's "File is too large".
    fs::resize_file(huge, REF_AUDIO_MAX_BYTES + 1);
    EXPECT_EQ(import_ref_audio(huge.string()).error(),
              "failed to copy ref audio: file is larger than 52428800 bytes");
    EXPECT_FALSE(fs::exists(voices() / "metadata.json"));
    // fs::is_empty throws on a missing path, so the folder does exist: a refused import may leave
    // the folder behind, but nothing in it.
    EXPECT_TRUE(fs::is_empty(voices()));

    // fs::remove takes a directory only while it is empty, as just checked. With a plain file in
    // its place the folder cannot be created, and even a good recording fails at that step.
    fs::remove(voices());
    write_file(voices(), "a file where the folder goes");
    EXPECT_EQ(import_ref_audio(source("a.wav")).error(),
              "failed to create voices dir: Not a directory (os error 20)");
}

TEST_F(Voices, AVoicesFolderThatCannotBeListedFailsTheList) {
    write_file(voices(), "a file where the folder goes");
    EXPECT_EQ(list_ref_audios().error(),
              "failed to read voices dir: Not a directory (os error 20)");
}

TEST_F(Voices, AnUnreadableMetadataFileIsMovedAsideNotOverwritten) {
    write_file(voices() / "metadata.json", "{not json");
    write_file(voices() / "abcdefghij.wav", "RIFF");
    // Unparsable metadata does not fail the list; the name falls back to the first eight
    // characters of the stem, abcdefgh.
    EXPECT_EQ(listed(),
              (std::vector<std::pair<std::string, std::string>>{{"abcdefghij.wav", "abcdefgh"}}));

    // The rename has to write metadata.json, so the broken content must by then be under another
    // name, byte for byte.
    rename_ref_audio("abcdefghij.wav", "Kept");
    EXPECT_EQ(listed(),
              (std::vector<std::pair<std::string, std::string>>{{"abcdefghij.wav", "Kept"}}));
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(voices())) {
        if (entry.path().filename().string().starts_with("metadata.json.unreadable-")) {
            aside.push_back(read_file(entry.path()));
        }
    }
    EXPECT_EQ(aside, std::vector<std::string>{"{not json"});
}

TEST_F(Voices, ConcurrentRenamesLoseNoMember) {
    constexpr int THREADS = 8;
    constexpr int EACH = 15;
    fs::create_directories(voices());
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < EACH; ++i) {
                // The keys are distinct, from 0-0.wav to 7-14.wav, and all land in one
                // metadata.json. Two renames that started from the same old content would each
                // write back a file without the other's member, and the count would fall below 8 *
                // 15 = 120. No such recordings exist here: a rename adds a member for a name it
                // does not know.
                rename_ref_audio(std::to_string(t) + "-" + std::to_string(i) + ".wav", "n");
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(load_ref_audio_metadata().size(), static_cast<std::size_t>(THREADS * EACH));
}

TEST_F(Voices, ResolveJoinsOnlyBareNames) {
    const std::string folder = voices().string();
    struct Case {
        std::string filename;
        std::string path;
    };
    // Either kind of slash marks a path, which comes back untouched, even the relative rel/x.wav;
    // ab.wav has none and is joined to the voices folder.
    for (const Case& c : {Case{"ab.wav", folder + "/ab.wav"}, Case{"/abs/x.wav", "/abs/x.wav"},
                          Case{"rel/x.wav", "rel/x.wav"}, Case{"c:\\v\\x.wav", "c:\\v\\x.wav"}}) {
        EXPECT_EQ(resolve_ref_audio_path(c.filename), c.path) << c.filename;
    }
    EXPECT_FALSE(fs::exists(voices()));
}

TEST_F(Voices, PreviewFolderIsCreatedOnceAndKept) {
    const auto first = get_audio_preview_dir();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    EXPECT_EQ(*first, (m_data / "audio_preview").string());
    write_file(m_data / "audio_preview" / "p.wav", "RIFF");
    // The second call must find the folder and leave it as it is; clearing or recreating it would
    // lose p.wav.
    EXPECT_EQ(get_audio_preview_dir(), first);
    EXPECT_TRUE(fs::exists(m_data / "audio_preview" / "p.wav"));

    fs::remove_all(m_data / "audio_preview");
    write_file(m_data / "audio_preview", "a file where the folder goes");
    EXPECT_EQ(get_audio_preview_dir().error(),
              "failed to create audio_preview dir: Not a directory (os error 20)");
}

}  // namespace
}  // namespace tolvane::audio
