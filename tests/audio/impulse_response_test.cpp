// The reverb presets' impulse responses: the file of each preset, the order of
// the folders they are looked for in, and the shipped files themselves.

#include "audio/impulse_response.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/wav_header.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;

// Matching is exact and case-sensitive: `SmallRoom` isn't `smallRoom` and gets the medium room,
// and `None` isn't `none`, so it gets a file as well.
TEST(ImpulseResponse, EachPresetNamesItsFileAndAnyOtherTextIsTheMediumRoom) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"none", std::nullopt},           {"smallRoom", "small-room.wav"},
        {"largeRoom", "large-room.wav"},  {"plate", "plate.wav"},
        {"cathedral", "cathedral.wav"},   {"mediumRoom", "medium-room.wav"},
        {"SmallRoom", "medium-room.wav"}, {"None", "medium-room.wav"},
        {"", "medium-room.wav"},
    };
    for (const auto& [preset, file] : cases) {
        const auto got = impulse_response_file_name(preset);
        // Both sides are brought to the same optional type, so that "no file" and a wrong name are
        // told apart by a single comparison.
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, file) << preset;
    }
}

// The folders are filled from the last one searched to the first. Each new file therefore has to
// win over those already there; filled the other way round, the later steps would show nothing
// about the order.
TEST(ImpulseResponse, TheFirstFolderHoldingTheFileWins) {
    testing::TempDir dir;
    const fs::path resources = dir / "install";
    const fs::path dev = dir / "src";
    const fs::path in_resources = resources / "resources/impulse-responses/plate.wav";
    const fs::path in_root = resources / "impulse-responses/plate.wav";
    const fs::path in_dev = dev / "resources/impulse-responses/plate.wav";
    const ImpulseResponsePlaces places{.resource_dir = resources, .dev_dir = dev};

    // A known preset isn't enough: while no folder holds its file the answer is empty, not a path
    // that doesn't exist.
    EXPECT_EQ(resolve_impulse_response(places, "plate"), std::nullopt);
    testing::write_file(in_dev, "ir");
    EXPECT_EQ(resolve_impulse_response(places, "plate"), in_dev);
    testing::write_file(in_root, "ir");
    EXPECT_EQ(resolve_impulse_response(places, "plate"), in_root);
    testing::write_file(in_resources, "ir");
    EXPECT_EQ(resolve_impulse_response(places, "plate"), in_resources);
    // `none` has no file name, so it stays empty even with all three folders in place.
    EXPECT_EQ(resolve_impulse_response(places, "none"), std::nullopt);
    // Without a resource folder only the development checkout is looked at.
    EXPECT_EQ(resolve_impulse_response({.resource_dir = std::nullopt, .dev_dir = dev}, "plate"),
              in_dev);
}

// With no resource folder given, an installed copy can't stand in for a file absent from the
// checkout.
TEST(ImpulseResponse, EveryPresetShipsA44kMonoFile) {
    const ImpulseResponsePlaces shipped{.resource_dir = std::nullopt,
                                        .dev_dir = impulse_response_dev_dir()};
    for (const char* preset : {"smallRoom", "mediumRoom", "largeRoom", "plate", "cathedral"}) {
        const auto file = resolve_impulse_response(shipped, preset);
        // Has to be an ASSERT, because the next statement dereferences `file`.
        ASSERT_TRUE(file.has_value()) << preset;
        auto header = read_wav_header(*file);
        // The streamed message is evaluated only when the assertion fails, so `error()` isn't
        // called on a header that was read.
        ASSERT_TRUE(header.has_value()) << header.error().display();
        EXPECT_EQ(header->sample_rate, 44100u) << preset;
        EXPECT_EQ(header->channels, 1u) << preset;
    }
}

// The comparison is byte for byte: changing the generator or a shipped file without the other
// fails here. The generator writes into a temporary folder, so the shipped files are left as they
// are.
TEST(ImpulseResponse, TheShippedFilesAreWhatTheirGeneratorWrites) {
    testing::TempDir dir;
    testing::run_generator("make_impulse_responses.py", {dir.path().string()});
    const fs::path shipped = impulse_response_dev_dir() / "resources" / "impulse-responses";
    for (const char* file :
         {"small-room.wav", "medium-room.wav", "large-room.wav", "plate.wav", "cathedral.wav"}) {
        EXPECT_EQ(testing::read_file(dir / file), testing::read_file(shipped / file)) << file;
    }
}

}  // namespace
}  // namespace tolvane::audio
