// Stored media as data URLs through real SQLite and real files: a shot's
// still and clip, and a reference image, with the refusals of each lookup.

#include "imagegen/stored_media_data_url.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "imagegen_fixture.hpp"
#include "infra/crypto/base64.hpp"
#include "reference_images_fixture.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using ShotGenerations = ImagegenTest;
using ShotVideos = ImagegenTest;

TEST_F(ShotGenerations, ReadGivesTheWholeStillAsAPngDataUrl) {
    // The length is spelled out because the bytes contain a zero, where a plain C string would end
    // after 8 of the 10. Those last two bytes show that the whole file is encoded.
    const std::string bytes("\x89PNG\r\n\x1a\n\x00\xff", 10);
    insert_still("g1", "rendered", "2024-01-01T00:00:00Z", bytes);
    EXPECT_EQ(value_of(read_shot_generation(id, "g1")),
              "data:image/png;base64," + crypto::base64_encode(bytes));
}

// The text is a beginning to match, because an I/O error goes on with details from the system.
struct ReadRefusal {
    const char* name;
    const char* generation_id;
    const char* project;  // "mine", "other" or "ghost"
    const char* expected_prefix;
};

class ShotGenerationReadRefusal : public ImagegenTest,
                                  public ::testing::WithParamInterface<ReadRefusal> {};

TEST_P(ShotGenerationReadRefusal, AnswersWithTheDisplayText) {
    insert_still("g-generating", "generating", "2024-01-01T00:00:00Z");
    insert_still("g-no-path", "error", "2024-01-01T00:00:00Z");
    // The path is removed after the insert, which leaves a row that exists but names no file.
    exec("UPDATE storyboard_shot_generations SET image_path = NULL WHERE id = 'g-no-path'");
    const std::string_view project = GetParam().project;
    // "ghost" is passed on as an id that has no project database, while "other" is a real project
    // that does not hold the still.
    const std::string project_id = project == "mine" ? id : project == "other" ? other : "ghost";
    const std::string text = error_of(read_shot_generation(project_id, GetParam().generation_id));
    EXPECT_EQ(text.substr(0, std::string_view(GetParam().expected_prefix).size()),
              GetParam().expected_prefix)
        << text;
}

// A generating still already has a file name, so its lookup succeeds and the failure comes from
// the file. A missing path, an unknown id and another project's id all read as no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotGenerationReadRefusal,
    ::testing::Values(
        ReadRefusal{"file_not_written_yet", "g-generating", "mine", "I/O error: "},
        ReadRefusal{"unknown_id", "g-none", "mine", "Database error: Query returned no rows"},
        ReadRefusal{"no_image_path", "g-no-path", "mine", "Database error: Query returned no rows"},
        ReadRefusal{"another_projects_id", "g-generating", "other",
                    "Database error: Query returned no rows"},
        ReadRefusal{"missing_project", "g-generating", "ghost",
                    "Not found: Project database not found for 'ghost'"}),
    [](const auto& test) { return std::string(test.param.name); });

// The still is rendered and its file was written, so the changed name is the only reason to
// refuse. The answer is an input error and not an I/O error: the name itself is rejected.
TEST_F(ShotGenerations, AStoredNameLeadingOutOfTheShotsFolderIsNeverRead) {
    insert_still("g1", "rendered", "2024-01-01T00:00:00Z", "a");
    exec("UPDATE storyboard_shot_generations SET image_path = '../../../project.json'");
    EXPECT_EQ(error_of(read_shot_generation(id, "g1")).substr(0, 15), "Invalid input: ");
}

TEST_F(ShotVideos, ReadGivesTheClipAsAnMp4DataUrlOnlyOnceRendered) {
    insert_clip("v1", "rendered", "2024-01-01T00:00:00Z");
    insert_clip("v2", "generating", "2024-01-02T00:00:00Z");
    EXPECT_EQ(value_of(read_shot_video_generation(id, "v1")),
              "data:video/mp4;base64," + crypto::base64_encode("mp4 bytes"));
    // A generating clip counts as no row, whereas a generating still gets as far as its file and
    // ends in an I/O error.
    EXPECT_EQ(error_of(read_shot_video_generation(id, "v2")),
              "Database error: Query returned no rows");
    fs::remove(clip_file("v1", ".mp4"));
    EXPECT_EQ(error_of(read_shot_video_generation(id, "v1")).substr(0, 11), "I/O error: ");
}

using DataUrl = ReferenceImagesTest;

// Six bytes make two groups of three and so eight characters, which need no "=" at the end. They
// are only the start of a PNG, so the reader passes bytes on without decoding them.
TEST_F(DataUrl, TheWholeFileAsPaddedBase64) {
    const std::string version = new_version();
    add_image({.id = "img", .version = version});
    write_file("img.png", std::string("\x89PNG\r\n", 6));
    EXPECT_EQ(value_of(read_asset_reference_image(id, "img")), "data:image/png;base64,iVBORw0K");
}

// The row that is stored and the id that is asked for are separate, so a case can look for an
// image that is not there.
struct DataUrlRefusal {
    std::string name;
    ImageRow row;
    std::string image_id;
    std::string error;
};

class DataUrlRefusals : public ReferenceImagesTest,
                        public ::testing::WithParamInterface<DataUrlRefusal> {};

TEST_P(DataUrlRefusals, Refuse) {
    ImageRow row = GetParam().row;
    // The version is made while the test runs, so the parameter's row cannot carry it and is
    // completed here.
    row.version = new_version();
    add_image(row);
    // The word 'none' marks the case that needs a NULL path; it is swapped after the insert and
    // touches no other row.
    exec("UPDATE asset_reference_images SET image_path = NULL WHERE image_path = 'none'");
    EXPECT_EQ(error_of(read_asset_reference_image(id, GetParam().image_id)), GetParam().error);
}

// No case writes an image file, so each refusal comes from the lookup, the name check or the
// attempt to open the file. OtherProject asks for an id that does exist, but under another
// project, and gets the same answer as an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataUrlRefusals,
    ::testing::Values(
        DataUrlRefusal{
            "UnknownId", {.id = "img"}, "nope", "Database error: Query returned no rows"},
        DataUrlRefusal{"OtherProject",
                       {.id = "img", .project = "elsewhere"},
                       "img",
                       "Database error: Query returned no rows"},
        DataUrlRefusal{"NoFileName",
                       {.id = "img", .image_path = "none"},
                       "img",
                       "Database error: Query returned no rows"},
        DataUrlRefusal{"GeneratingHasNoFileYet",
                       {.id = "img", .status = "generating"},
                       "img",
                       "I/O error: No such file or directory (os error 2)"},
        DataUrlRefusal{"NameLeavingTheFolder",
                       {.id = "img", .image_path = "../../project.db"},
                       "img",
                       "Invalid input: Invalid path '../../project.db': '..' is not allowed"}),
    CaseName());

}  // namespace
}  // namespace tolvane::imagegen
