// Which paths the codec command may read a reference from and write its
// result to: inside the voices folder, a project's audio folder or the
// preview folder, after links are followed.

#include "local_tts_codec/audio_places.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixture.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;
using testing::CodecFixture;

// One row of the table. The name becomes the last part of the test's name, so it must be unique
// and made of letters and digits. The two flags are independent: a shared voice may be read but
// not written, a preview file written but not read.
struct PlaceCase {
    const char* name;
    const char* path;  // under the data directory
    bool reference_allowed;
    bool output_allowed;
};

class AudioPlacesCheck : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        // The fixture has already made .studio/audio, so this adds a sibling that belongs to the
        // same project yet lies outside the permitted folder.
        fs::create_directories(m_fixture.data / "projects" / "p1" / ".studio" / "other");
        fs::create_directories(m_fixture.data / "elsewhere");
        // The link sits in voices but leads out of it: voices/link/x.wav begins with a permitted
        // folder as text and resolves to elsewhere/x.wav.
        fs::create_symlink(m_fixture.data / "elsewhere", m_fixture.voice("link"));
    }
    CodecFixture m_fixture;
};

TEST_P(AudioPlacesCheck, FollowsLinksAndStaysInItsFolders) {
    const std::string path = (m_fixture.data / GetParam().path).string();
    // No row's .wav file exists on disk, so both calls must judge a path whose last part is
    // missing; voices/anna.wav is accepted as a reference all the same.
    auto reference = resolve_reference_path(m_fixture.services.audio, path);
    auto output = resolve_output_path(m_fixture.services.audio, path);
    EXPECT_EQ(reference.has_value(), GetParam().reference_allowed);
    EXPECT_EQ(output.has_value(), GetParam().output_allowed);
    // The message quotes the path as it was given, not the place a link or a .. step led to.
    if (!reference) {
        EXPECT_EQ(reference.error(),
                  "reference audio must be in the voices folder or a project's audio folder: '" +
                      path + "'");
    }
    if (!output) {
        EXPECT_EQ(output.error(),
                  "output path must be in a project's audio folder or the audio preview "
                  "folder: '" +
                      path + "'");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioPlacesCheck,
    ::testing::Values(PlaceCase{"SharedVoice", "voices/anna.wav", true, false},
                      PlaceCase{"ProjectAudio", "projects/p1/.studio/audio/take.wav", true, true},
                      PlaceCase{"PreviewFile", "audio_preview/preview.wav", false, true},
                      PlaceCase{"DotDotOutOfVoices", "voices/../elsewhere/x.wav", false, false},
                      PlaceCase{"LinkOutOfVoices", "voices/link/x.wav", false, false},
                      PlaceCase{"OtherStudioFolder", "projects/p1/.studio/other/x.wav", false,
                                false},
                      PlaceCase{"ProjectFolderItself", "projects/p1/.studio/audio", false, false},
                      PlaceCase{"ProjectContent", "projects/p1/scene.wav", false, false},
                      PlaceCase{"DataDirectory", "x.wav", false, false}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// These paths are passed without the data directory in front, so their refusal does not hinge on a
// link or a .. step.
TEST(AudioPlacesOutside, AbsolutePathElsewhereIsRefused) {
    CodecFixture fixture;
    EXPECT_FALSE(resolve_reference_path(fixture.services.audio, "/etc/passwd").has_value());
    EXPECT_FALSE(resolve_output_path(fixture.services.audio, "/tmp/out.wav").has_value());
}

}  // namespace
}  // namespace tolvane::local_tts_codec
