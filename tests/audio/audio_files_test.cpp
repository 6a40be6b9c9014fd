// A project's audio files: the lists with their paths in the current audio
// folder, removal of one, and the data URL of a file's bytes.

#include "audio/audio_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_project.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::AudioProject;
using tolvane::testing::write_file;

// Two speakers exist so that the audio rows have a speaker to refer to and the per-speaker list
// has something to leave out. The base SetUp must run first, since it creates the database they go
// into.
class AudioFiles : public AudioProject {
protected:
    void SetUp() override {
        AudioProject::SetUp();
        add_speaker("s1", "Nora");
        add_speaker("s2", "Ode");
    }
    static std::vector<std::string> ids(const Result<std::vector<AudioFile>>& files) {
        std::vector<std::string> out;
        EXPECT_TRUE(files.has_value()) << files.error().display();
        // On a failed result the expectation above records the error and this loop runs over an
        // empty list, so the helper returns normally and the caller's comparison still runs.
        for (const AudioFile& file : files.value_or(std::vector<AudioFile>{}))
            out.push_back(file.id);
        return out;
    }
};

TEST_F(AudioFiles, ListsAreNewestFirstAndPerSpeaker) {
    // The rows go in as old, new, other, so neither insertion order nor its reverse matches the
    // expected new, other, old; a list that forgot to sort by date would fail.
    add_audio_row("old", "s1", "old.wav", "2025-01-01T00:00:00+00:00");
    add_audio_row("new", "s1", "new.wav", "2025-02-01T00:00:00+00:00");
    add_audio_row("other", "s2", "other.wav", "2025-01-15T00:00:00+00:00");
    EXPECT_EQ(ids(list_audio_files(PROJECT, "s1")), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(ids(list_all_audio_files(PROJECT)),
              (std::vector<std::string>{"new", "other", "old"}));
    EXPECT_TRUE(ids(list_audio_files(PROJECT, "nobody")).empty());
}

TEST_F(AudioFiles, ListedPathFollowsTheCurrentAudioFolder) {
    // The stored path belongs to a different data directory. The list keeps its last component,
    // a1.wav, and joins it to the current audio folder, so a moved data directory still works.
    add_audio_row("a1", "s1", "/home/someone/old-data/projects/p1/.studio/audio/a1.wav");
    sql("UPDATE audio_files SET duration_secs = 2, speaker_name = 'Nora', speed = 1.5");
    // Comparing the whole text also fixes the key order, shows the duration 2 written as 2.0, and
    // shows that unset options such as voice are left out rather than sent as null.
    EXPECT_EQ(json::to_text(list_all_audio_files(PROJECT)->at(0)),
              R"({"id":"a1","projectId":"p1","speakerId":"s1","promptText":"said",)"
              R"("filePath":")" +
                  audio("a1.wav").string() +
                  R"(","fileSize":4,"durationSecs":2.0,"format":"wav","createdAt":"x",)"
                  R"("speakerName":"Nora","speed":1.5})");
}

TEST_F(AudioFiles, AStoredValueOfTheWrongTypeFailsTheList) {
    add_audio_row("a1", "s1", "a1.wav");
    // SQLite keeps text it cannot convert even in a numeric column, so the wrong type is met on
    // reading. The index in the message counts from 0.
    sql("UPDATE audio_files SET file_size = 'big'");
    EXPECT_EQ(list_all_audio_files(PROJECT).error().display(),
              "Database error: Invalid column type Text at index: 5");
}

TEST_F(AudioFiles, DeleteRemovesTheRowAndItsFileInTheAudioFolder) {
    const fs::path outside = m_data / "keep.wav";
    for (const fs::path& path : {audio("a1.wav"), audio("keep.wav"), outside}) {
        write_file(path, "RIFF");
    }
    add_audio_row("a1", "s1", "a1.wav");
    // Taken literally from projects/p1/.studio/audio, the four steps up lead to the data directory
    // and so to the outside file, which must survive.
    add_audio_row("a2", "s1", "../../../../keep.wav");
    ASSERT_TRUE(delete_audio_file(PROJECT, "a1"));
    ASSERT_TRUE(delete_audio_file(PROJECT, "a2"));
    EXPECT_FALSE(fs::exists(audio("a1.wav")));
    // The stored name's last component only, inside the audio folder.
    EXPECT_FALSE(fs::exists(audio("keep.wav")));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(count("audio_files"), 0);
}

TEST_F(AudioFiles, DeletingAnUnknownIdRemovesNothing) {
    write_file(audio("a1.wav"), "RIFF");
    add_audio_row("a1", "s1", "a1.wav");
    // Deleting an id that has no row counts as success, not as an error.
    EXPECT_TRUE(delete_audio_file(PROJECT, "ghost"));
    // Another project's id does not reach this project's row either.
    EXPECT_TRUE(fs::exists(audio("a1.wav")));
    EXPECT_EQ(count("audio_files"), 1);
}

TEST_F(AudioFiles, EveryCommandOfAProjectWithoutDatabaseFails) {
    const std::string expected = "Not found: Project database not found for 'nope'";
    EXPECT_EQ(list_audio_files("nope", "s1").error().display(), expected);
    EXPECT_EQ(list_all_audio_files("nope").error().display(), expected);
    EXPECT_EQ(delete_audio_file("nope", "a1").error().display(), expected);
}

TEST_F(AudioFiles, ReadGivesADataUrlOrTheSystemsError) {
    struct Case {
        std::string bytes;
        std::string url;
    };
    // Six bytes make two full groups of three, so 8 characters and no padding; the two bytes of ab
    // make 3 characters and one equals sign. An empty file gives the bare prefix. The .bin name
    // shows that the audio type does not come from the extension.
    for (const Case& c : {Case{"", "data:audio/wav;base64,"},
                          Case{std::string("RIFF\xFF\0", 6), "data:audio/wav;base64,UklGRv8A"},
                          Case{"ab", "data:audio/wav;base64,YWI="}}) {
        const fs::path path = m_data / "any.bin";
        write_file(path, c.bytes);
        EXPECT_EQ(read_audio_file(path.string()), c.url);
    }
    EXPECT_EQ(read_audio_file((m_data / "gone.wav").string()).error(),
              "Failed to read audio file: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tolvane::audio
