// The user's own image added to a version: the picked file's checks, the
// fitted PNG written into the references folder, and the row with its first
// star, on real SQLite and real image files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "imagegen/reference_import.hpp"
#include "imagegen/reference_upload.hpp"
#include "infra/runtime.hpp"
#include "reference_images_fixture.hpp"
#include "support/app_result.hpp"
#include "support/deferred_answer.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using testing::answer_of;
using testing::error_of;
using testing::value_of;
using vips_image::ImageSize;

// Runs uploads from a picked file to a stored row and checks both ends: the PNG named after the
// image's id in the refs folder, and the row that describes it. An upload first checks that the
// version belongs to the project, then imports the picture (file checks, decode, fit, write), and
// inserts the row last. A failure at any of the tested steps must leave neither a file nor a row
// behind. The work runs on a Runtime and its result comes back as a deferred answer, which
// answer_of turns into a plain result; two tests call the import step directly.
std::string size_of(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Picked files live in a temporary folder of their own, apart from the project's refs folder, so
// whatever stored_files finds there was put there by an upload.
class UploadTest : public ReferenceImagesTest {
protected:
    fs::path picked(std::string_view name) const { return m_picked / name; }
    fs::path write_picture(std::string_view name, int width, int height) const {
        testing::write_image(picked(name), {"-size", size_of(width, height), "xc:#cc6633"});
        return picked(name);
    }
    storyboard::UploadAssetReferenceImageInput input(const std::string& version,
                                                     const fs::path& source,
                                                     std::optional<std::string> label = {}) const {
        return {.project_id = id,
                .asset_version_id = version,
                .source_path = source.string(),
                .label = std::move(label)};
    }
    // The names in the project's refs folder.
    std::vector<std::string> stored_files() const {
        std::vector<std::string> names;
        // The error code keeps a missing folder from throwing: the iterator is then already at its
        // end and the list is empty. A folder that was never made and one that was cleaned up
        // therefore look the same, and a test that must tell them apart checks the folder itself.
        // The names come in no fixed order.
        std::error_code ignored;
        for (const auto& entry :
             fs::directory_iterator(storyboard::reference_images_dir(id), ignored))
            names.push_back(entry.path().filename().string());
        return names;
    }

    Runtime runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 2}};

private:
    testing::TempDir m_picked;
};

struct ImportCase {
    const char* name;
    const char* file;
    ImageSize picture;
    ImageSize stored;
};

class ImportSize : public UploadTest, public ::testing::WithParamInterface<ImportCase> {};

// The row, the file and the expected size are compared with one another, so a row that recorded
// the picked size instead of the fitted one would fail.
TEST_P(ImportSize, StoresAFittedPngOfTheSizeItRecords) {
    const std::string version = new_version();
    const fs::path source =
        write_picture(GetParam().file, GetParam().picture.width, GetParam().picture.height);
    const auto image = value_of(answer_of(upload_reference_image(input(version, source), runtime)));
    EXPECT_EQ(image.width, static_cast<std::int32_t>(GetParam().stored.width));
    EXPECT_EQ(image.height, static_cast<std::int32_t>(GetParam().stored.height));
    const fs::path stored = storyboard::reference_images_dir(id) / (image.id + ".png");
    EXPECT_EQ(image.image_path, image.id + ".png");
    // The recorded size in bytes is that of the PNG written, not of the picked file.
    EXPECT_EQ(image.file_size, static_cast<std::int64_t>(fs::file_size(stored)));
    // A PNG starts with one non-text byte followed by these three letters. The JPEG and WebP cases
    // show that the picture is converted, not copied under a new name.
    EXPECT_EQ(testing::read_file(stored).substr(1, 3), "PNG");
    const auto written = vips_image::read_image_size(stored);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, GetParam().stored);
    EXPECT_TRUE(fs::exists(source)) << "the picked file is only read";
}

// Sizes follow the same rule as fit_reference_size: 4032x3024 is scaled by 2048 / 4032 to
// 2048x1536, while 1000x700 needs no scaling and is only floored, to 62 * 16 = 992 by 43 * 16 =
// 688.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportSize,
    ::testing::Values(ImportCase{"photo_scaled", "photo.jpg", {4032, 3024}, {2048, 1536}},
                      ImportCase{"floored_not_cropped", "drawing.png", {1000, 700}, {992, 688}},
                      ImportCase{"kept", "square.png", {1024, 1024}, {1024, 1024}},
                      ImportCase{"largest_kept", "large.webp", {2048, 2048}, {2048, 2048}},
                      ImportCase{"one_over", "strip.png", {2049, 100}, {2048, 96}},
                      ImportCase{"smallest", "tiny.png", {17, 17}, {16, 16}}),
    CaseName{});

// The arrange step is a plain function pointer, so the lambdas in the table cannot capture
// anything and must build what they need from the folder they are given.
struct RefusalCase {
    const char* name;
    // Arranges the picked path in `dir` and returns it.
    fs::path (*arrange)(const fs::path& dir);
    // The display text, or its start when `prefix_only`.
    std::string display;
    // Set where the message ends in the decoder's own words, which are not fixed by this code.
    bool prefix_only = false;
};

fs::path picture(const fs::path& file, int width, int height) {
    testing::write_image(file, {"-size", size_of(width, height), "xc:#cc6633"});
    return file;
}

// A PNG followed by padding to `bytes`: decoders stop at its end.
fs::path padded_png(const fs::path& file, std::uintmax_t bytes) {
    picture(file, 32, 32);
    // Growing a file this way adds zero bytes, so the picture at its start stays whole and only
    // the file's length changes.
    fs::resize_file(file, bytes);
    return file;
}

// Ends at the opening bracket, just before the decoder's reason.
const std::string UNDECODABLE = "Invalid input: could not decode image (";

class UploadRefusal : public UploadTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UploadRefusal, LeavesNoFileAndNoRow) {
    const std::string version = new_version();
    const testing::TempDir dir;
    const fs::path source = GetParam().arrange(dir.path());
    const std::string text =
        error_of(answer_of(upload_reference_image(input(version, source), runtime)));
    if (GetParam().prefix_only) {
        EXPECT_TRUE(text.starts_with(GetParam().display)) << text;
    } else {
        EXPECT_EQ(text, GetParam().display);
    }
    // Both are checked because the file and the row are made in separate steps, and either could
    // be left behind alone.
    EXPECT_EQ(stored_files(), std::vector<std::string>{});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images"), "0");
}

// The limits are tested one step past the edge. 25 MiB is 25 * 1048576 = 26214400 bytes, so the
// big file has one more. The pixel limit 67108864 is 8192 * 8192, and one more column gives
// 67117056. The thin picture has a side of 10, which floors to 0; the strip is scaled first, 10 *
// 2048 / 3000 being about 6.8, and ends the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRefusal,
    ::testing::Values(
        RefusalCase{"missing", [](const fs::path& dir) { return dir / "gone.png"; },
                    "I/O error: No such file or directory (os error 2)"},
        RefusalCase{"directory",
                    [](const fs::path& dir) {
                        fs::create_directory(dir / "pictures.png");
                        return dir / "pictures.png";
                    },
                    "Invalid input: selected path is not a regular file"},
        RefusalCase{"link_to_directory",
                    [](const fs::path& dir) {
                        fs::create_directory(dir / "pictures");
                        // The link has a picture's name and does exist, so it is refused for what
                        // it points to.
                        fs::create_directory_symlink(dir / "pictures", dir / "link.png");
                        return dir / "link.png";
                    },
                    "Invalid input: selected path is not a regular file"},
        RefusalCase{"device", [](const fs::path&) { return fs::path("/dev/null"); },
                    "Invalid input: selected path is not a regular file"},
        RefusalCase{"one_byte_over_25_mib",
                    [](const fs::path& dir) { return padded_png(dir / "big.png", 26214401); },
                    "Invalid input: image is larger than 25 MB — pick a smaller file"},
        RefusalCase{"png_named_txt",
                    [](const fs::path& dir) {
                        picture(dir / "a.png", 32, 32);
                        // The picture is made as a PNG and then renamed, so its content is still
                        // valid and the name alone gets it refused.
                        fs::rename(dir / "a.png", dir / "a.txt");
                        return dir / "a.txt";
                    },
                    UNDECODABLE, true},
        RefusalCase{"not_an_image",
                    [](const fs::path& dir) {
                        testing::write_file(dir / "notes.png", "just some words");
                        return dir / "notes.png";
                    },
                    UNDECODABLE, true},
        // The header alone refuses it: the few bytes of pixel data are never decoded.
        RefusalCase{"too_many_pixels",
                    [](const fs::path& dir) {
                        testing::write_file(dir / "huge.png", testing::png_header_only(8193, 8192));
                        return dir / "huge.png";
                    },
                    "Invalid input: could not decode image (8193 x 8192 pixels is more than the "
                    "67108864 a copy decodes) — try PNG, JPG, or WebP"},
        RefusalCase{"damaged_pixels",
                    [](const fs::path& dir) {
                        // 64x64 is far below the pixel limit, so the header passes and it is the
                        // decode that fails.
                        testing::write_file(dir / "cut.png", testing::png_header_only(64, 64));
                        return dir / "cut.png";
                    },
                    UNDECODABLE, true},
        RefusalCase{"too_small",
                    [](const fs::path& dir) { return picture(dir / "thin.png", 10, 500); },
                    "Invalid input: image is smaller than 16×16 — pick a larger file"},
        RefusalCase{"scaled_too_small",
                    [](const fs::path& dir) { return picture(dir / "strip.png", 3000, 10); },
                    "Invalid input: image is smaller than 16×16 — pick a larger file"}),
    CaseName{});

// The other side of the one-byte-over case: the limit itself is allowed. The import is called
// directly, so no version or row is needed, and a 32x32 picture keeps its size.
TEST_F(UploadTest, AFileOfExactly25MibPassesTheSizeCheck) {
    const testing::TempDir dir;
    const fs::path source = padded_png(dir / "limit.png", MAX_UPLOAD_BYTES);
    const auto image = import_reference_image(source, dir / "out.png");
    ASSERT_TRUE(image) << image.error().display();
    EXPECT_EQ(image->width, 32U);
}

TEST_F(UploadTest, AFullDiskIsNamedSoBesideTheWriteFailure) {
    const auto disk = testing::SmallDisk::mount(1 << 20);
    // Not being able to mount is a matter of where the test runs, so it skips instead of failing.
    if (!disk) GTEST_SKIP() << "mounting a file system needs privileges";
    disk->fill();
    // The source is written to the picked folder, outside the full disk, so that only the output
    // can run out of space.
    const auto image =
        import_reference_image(write_picture("wide.png", 640, 480), disk->path() / "out.png");
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().display(),
              "Internal error: failed to write png: No space left on device (os error 28)");
    // The full disk is recognised separately from the display text, which still names the write
    // that failed.
    EXPECT_EQ(display_rejection(image.error()).record, Rejection::FULL_DISK_RECORD);
    // A write that fails partway must not leave a partial PNG.
    EXPECT_FALSE(fs::exists(disk->path() / "out.png"));
}

// A link is judged by its target: one to a picture is accepted, while one to a directory is
// refused above. Both sides are multiples of 16, so 64x48 is stored as it is.
TEST_F(UploadTest, ALinkToAPictureIsFollowed) {
    const std::string version = new_version();
    const fs::path source = write_picture("real.png", 64, 48);
    fs::create_symlink(source, picked("link.png"));
    const auto image =
        value_of(answer_of(upload_reference_image(input(version, picked("link.png")), runtime)));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
}

TEST_F(UploadTest, FirstUploadIsStarredPrimaryLaterOnesAreNot) {
    const std::string version = new_version();
    const fs::path source = write_picture("a.png", 64, 64);
    const auto first = value_of(answer_of(upload_reference_image(input(version, source), runtime)));
    EXPECT_TRUE(first.starred);
    EXPECT_EQ(first.label, "primary");
    EXPECT_TRUE(first.uploaded_by_user);
    EXPECT_EQ(first.status, "rendered");
    EXPECT_EQ(first.backend, "upload");
    EXPECT_FALSE(first.locked);
    // Nothing is rendered for an upload, so it counts as rendered from the moment its row is made,
    // with no prompt or seed.
    EXPECT_EQ(first.rendered_at, first.created_at);
    EXPECT_FALSE(first.prompt_used);
    EXPECT_FALSE(first.seed_used);
    EXPECT_EQ(first.absolute_path,
              (storyboard::reference_images_dir(id) / (first.id + ".png")).string());

    // An empty label is treated as none given. The version holds one image by now, so the default
    // is "pose 1" and not "primary".
    const auto second =
        value_of(answer_of(upload_reference_image(input(version, source, ""), runtime)));
    EXPECT_FALSE(second.starred);
    EXPECT_EQ(second.label, "pose 1");
    const auto third =
        value_of(answer_of(upload_reference_image(input(version, source, " side "), runtime)));
    // A label that is not empty is kept exactly, spaces included.
    EXPECT_EQ(third.label, " side ");
    EXPECT_EQ(starred_of(version), first.id);
}

// Label and star follow different rules. The waiting row makes this the second image, hence "pose
// 1", but it holds no star, so the upload still takes it.
TEST_F(UploadTest, AGeneratingRowCountsForTheLabelButNotForTheStar) {
    const std::string version = new_version();
    add_image({.id = "g", .version = version, .status = "generating"});
    const auto image = value_of(
        answer_of(upload_reference_image(input(version, write_picture("a.png", 32, 32)), runtime)));
    EXPECT_EQ(image.label, "pose 1");
    EXPECT_TRUE(image.starred);
}

TEST_F(UploadTest, ConcurrentFirstUploadsStarExactlyOne) {
    const std::string version = new_version();
    const fs::path source = write_picture("a.png", 64, 64);
    // Sized before the threads start and never resized, so each thread can write to its own
    // element without a lock. The results are read only after every thread has been joined.
    std::vector<std::optional<std::string>> failures(4);
    std::vector<std::thread> uploads;
    for (auto& failure : failures) {
        uploads.emplace_back([&, source] {
            auto done = answer_of(upload_reference_image(input(version, source), runtime));
            if (!done) failure = done.error().display();
        });
    }
    for (auto& upload : uploads) upload.join();
    for (const auto& failure : failures) EXPECT_FALSE(failure) << *failure;
    // Counting the images and inserting the new one must act as a single step. If two uploads both
    // saw an empty version, there would be two stars and two labels reading "primary".
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images WHERE starred = 1"), "1");
    // Which thread gets which label is left to chance, so the labels are sorted before they are
    // joined.
    EXPECT_EQ(scalar("SELECT group_concat(label, ',') FROM (SELECT label FROM "
                     "asset_reference_images ORDER BY label)"),
              "pose 1,pose 2,pose 3,primary");
}

TEST_F(UploadTest, AVersionOfAnotherProjectIsRefusedBeforeAnyFile) {
    const std::string version = new_version();
    // Moves the asset to another project after the version is made, so the version still exists
    // and only its owner is wrong.
    exec("UPDATE assets SET project_id = 'elsewhere'");
    EXPECT_EQ(error_of(answer_of(
                  upload_reference_image(input(version, write_picture("a.png", 32, 32)), runtime))),
              "Database error: asset_version does not belong to this project");
    // The folder itself must be absent, which shows the refusal came before the import had
    // prepared anything.
    EXPECT_FALSE(fs::exists(storyboard::reference_images_dir(id)));
}

TEST_F(UploadTest, AnImportThatNeverRunsRemovesItsFile) {
    const std::string version = new_version();
    Runtime stopped{RuntimeOptions{.async_threads = 1, .blocking_threads = 1}};
    // Stopped before the upload is asked for, so the import cannot start. An answer must still
    // arrive, as an error, or the caller would be left waiting.
    stopped.shutdown(std::chrono::milliseconds(1000));
    EXPECT_EQ(error_of(answer_of(
                  upload_reference_image(input(version, write_picture("a.png", 32, 32)), stopped))),
              "Internal error: image task panicked: task cancelled");
    EXPECT_EQ(stored_files(), std::vector<std::string>{});
}

TEST_F(UploadTest, AFailedInsertRemovesTheWrittenFile) {
    const std::string version = new_version();
    // The trigger lets everything up to the insert succeed, so the PNG is already in the refs
    // folder when the database refuses the row. The upload then has to remove that file itself,
    // since undoing the insert does not touch the disk.
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON asset_reference_images BEGIN "
        "SELECT RAISE(ABORT, 'no more images'); END");
    EXPECT_EQ(error_of(answer_of(
                  upload_reference_image(input(version, write_picture("a.png", 32, 32)), runtime))),
              "Database error: no more images");
    EXPECT_EQ(stored_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tolvane::imagegen
