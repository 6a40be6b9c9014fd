// The project images folder: creating it, copying picked images under free
// names, and the refusals.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "infra/paths.hpp"
#include "project/project_images.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;

// Keeps the picked files and the project in two separate temporary folders, so that a write that
// escapes the project can be seen in the other one.
class ProjectImagesTest : public ::testing::Test {
protected:
    // Runs after all members are built, so TOLVANE_DATA_DIR already points to the temporary folder
    // when the project is made.
    void SetUp() override { testing::make_bare_project(id); }

    // Only forms the path. In a fresh project neither assets nor images exists until a test or the
    // tested code makes them, and the refusal tests rely on that.
    fs::path images() const { return paths::project_dir(id) / "assets" / "images"; }
    // A picked file in a folder outside the data directory.
    std::string source(std::string_view name, std::string_view bytes = "image bytes") const {
        const fs::path path = m_sources.path() / name;
        testing::write_file(path, bytes);
        return path.string();
    }
    std::set<std::string> image_names() const {
        std::set<std::string> names;
        // directory_iterator throws on a missing folder, so a folder not yet made counts as one
        // without names.
        if (!fs::exists(images())) return names;
        for (const auto& entry : fs::directory_iterator(images()))
            names.insert(entry.path().filename().string());
        return names;
    }

    const std::string id = "p1";
    testing::TempDir m_data;
    testing::TempDir m_sources;

private:
    // Takes its value from m_data, so it has to stay declared after it.
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_F(ProjectImagesTest, EnsureAssetsFolderCreatesItOnceAndNamesIt) {
    const auto first = ensure_assets_folder(id);
    ASSERT_TRUE(first) << first.error().message;
    // The folder is named by its absolute path, whereas copy_image_to_project answers with a path
    // relative to the project.
    EXPECT_EQ(*first, images().string());
    EXPECT_TRUE(fs::path(*first).is_absolute());
    const auto second = ensure_assets_folder(id);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(*second, *first);
    EXPECT_TRUE(fs::is_directory(images()));
    // An id that names no project gets nothing made for it.
    const auto missing = ensure_assets_folder("new-project");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              Rejection("Not found: Project 'new-project' not found", ErrorKind::NotFound));
    EXPECT_FALSE(fs::exists(paths::project_dir("new-project")));
}

struct CopyCase {
    std::vector<std::string> existing;  // names already in the images folder
    std::string source;
    std::string expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of CopyCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.source << " -> " << c.expected;
}

class CopyImageNaming : public ProjectImagesTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyImageNaming, PicksTheFirstFreeName) {
    // The old files and the new one have different contents, so the checks below can tell a free
    // name from an overwritten file. When the list is empty, the images folder does not exist yet
    // and the copy has to make it.
    for (const auto& name : GetParam().existing) testing::write_file(images() / name, "kept");
    const auto copied = copy_image_to_project(id, source(GetParam().source, "new bytes"));
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(*copied, GetParam().expected);
    EXPECT_EQ(testing::read_file(paths::project_dir(id) / *copied), "new bytes");
    for (const auto& name : GetParam().existing)
        EXPECT_EQ(testing::read_file(images() / name), "kept") << name;
}

// The number goes before the last dot only, so scene.final.jpeg becomes scene.final-1.jpeg.
// Counting starts at 1 and passes over taken names: with Photo.PNG and Photo-1.PNG present, the
// copy becomes Photo-2.PNG. The photo.PNG case needs a file system that tells upper from lower
// case.
INSTANTIATE_TEST_SUITE_P(
    Names, CopyImageNaming,
    ::testing::Values(
        CopyCase{{}, "Photo.PNG", "assets/images/Photo.PNG"},
        CopyCase{{"Photo.PNG"}, "Photo.PNG", "assets/images/Photo-1.PNG"},
        CopyCase{{"Photo.PNG", "Photo-1.PNG"}, "Photo.PNG", "assets/images/Photo-2.PNG"},
        CopyCase{{"scene.final.jpeg"}, "scene.final.jpeg", "assets/images/scene.final-1.jpeg"},
        // The case of the extension is the source's, and names differ by case.
        CopyCase{{"photo.png"}, "photo.PNG", "assets/images/photo.PNG"},
        CopyCase{{}, "photo.HEIF", "assets/images/photo.HEIF"},
        CopyCase{{}, "a.jpg", "assets/images/a.jpg"}, CopyCase{{}, "b.gif", "assets/images/b.gif"},
        CopyCase{{}, "c.webp", "assets/images/c.webp"},
        CopyCase{{}, "d.svg", "assets/images/d.svg"},
        CopyCase{{}, "e.heic", "assets/images/e.heic"},
        CopyCase{{}, "f.Jpeg", "assets/images/f.Jpeg"}));

TEST_F(ProjectImagesTest, CopiesTheBytesBehindALink) {
    // The length is given because the bytes contain a NUL: read as a C string they would end after
    // 8 of the 13, and the comparison at the end would miss a copy cut short there.
    const std::string target = source("real.png", std::string("\x89PNG\r\n\x1a\n\0data", 13));
    const fs::path link = m_sources.path() / "shortcut.png";
    fs::create_symlink(target, link);
    const auto copied = copy_image_to_project(id, link.string());
    ASSERT_TRUE(copied) << copied.error().message;
    // The name comes from the link and the bytes from its target. The result must be a file of its
    // own, since a copied link would break once the source moved.
    EXPECT_EQ(*copied, "assets/images/shortcut.png");
    EXPECT_FALSE(fs::is_symlink(images() / "shortcut.png"));
    EXPECT_EQ(testing::read_file(images() / "shortcut.png"), testing::read_file(target));
}

TEST_F(ProjectImagesTest, NeverWritesThroughADanglingLink) {
    fs::create_directories(images());
    const fs::path outside = m_sources.path() / "victim.png";
    // fs::exists follows links and reports false for this one, so a check resting on it alone
    // would take pic.png for free, and the write would then create victim.png outside the project.
    fs::create_symlink(outside, images() / "pic.png");
    const auto copied = copy_image_to_project(id, source("pic.png"));
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(*copied, "assets/images/pic-1.png");
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_symlink(images() / "pic.png"));
}

TEST_F(ProjectImagesTest, TakesALinkToAFileOutsideAsATakenName) {
    fs::create_directories(images());
    const std::string outside = source("elsewhere.png", "outside");
    // Here the link's target exists, so writing through it would replace the contents of a file
    // outside the project. The link must count as a taken name, giving pic-1.png.
    fs::create_symlink(outside, images() / "pic.png");
    const auto copied = copy_image_to_project(id, source("pic.png"));
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(*copied, "assets/images/pic-1.png");
    EXPECT_EQ(testing::read_file(outside), "outside");
}

TEST_F(ProjectImagesTest, GivesUpAfterAThousandTakenNames) {
    testing::write_file(images() / "pic.png", "");
    // Together with pic.png this takes 1000 names, up to pic-999.png. The count at the end shows
    // that the refused copy left nothing behind, not even a pic-1000.png.
    for (int n = 1; n < 1000; ++n) testing::write_file(images() / fmt::format("pic-{}.png", n), "");
    const auto copied = copy_image_to_project(id, source("pic.png"));
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "Too many filename conflicts");
    EXPECT_EQ(image_names().size(), 1000u);
}

TEST_F(ProjectImagesTest, RefusesAnAssetsLinkThatLeadsOutOfTheProject) {
    // The link replaces assets itself, one level above the images folder, so making the folders
    // blindly would create images inside m_sources.
    fs::create_directory_symlink(m_sources.path(), paths::project_dir(id) / "assets");
    const auto copied = copy_image_to_project(id, source("pic.png"));
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error(), "Invalid path 'assets/images': it leads outside the project");
    EXPECT_FALSE(fs::exists(m_sources.path() / "images"));
    const auto ensured = ensure_assets_folder(id);
    ASSERT_FALSE(ensured);
    // Both operations must refuse with the same error, so neither offers a way around the check.
    EXPECT_EQ(ensured.error(), copied.error());
}

// The defaults fit a plain file offered to the project p1. A case that leaves out kind expects an
// error without one, which the test compares just like a set value.
struct RefusalCase {
    std::string name;
    std::string source;  // a file of that name is made unless `make` says otherwise
    enum class Make { File, Folder, Nothing } make = Make::File;
    std::string project_id = "p1";
    std::string expected;  // "{source}" stands for the source path
    std::optional<ErrorKind> kind;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class CopyImageRefusal : public ProjectImagesTest,
                         public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CopyImageRefusal, FailsAndCreatesNothing) {
    const auto& c = GetParam();
    // For Make::Nothing this path stays as it is and names no file; the other two kinds create
    // something at the same place.
    std::string path = (m_sources.path() / c.source).string();
    if (c.make == RefusalCase::Make::File) path = source(c.source);
    if (c.make == RefusalCase::Make::Folder) fs::create_directory(path);
    const auto copied = copy_image_to_project(c.project_id, path);
    ASSERT_FALSE(copied) << *copied;
    std::string expected = c.expected;
    // The temporary path is known only at run time, so the case holds a placeholder. The 8 is the
    // length of "{source}", and only its first occurrence is replaced.
    if (const auto at = expected.find("{source}"); at != std::string::npos)
        expected.replace(at, 8, path);
    EXPECT_EQ(copied.error().message, expected);
    EXPECT_EQ(copied.error().kind, c.kind);
    // Looks at p1 even when the case names another project id, so the id p1/assets must not bring
    // that folder into being either.
    EXPECT_FALSE(fs::exists(paths::project_dir(id) / "assets"));
}

constexpr std::string_view UNSUPPORTED =
    "Unsupported image format. Supported: PNG, JPG, JPEG, GIF, WEBP, SVG, HEIC";

// The missing file and the folder have an accepted extension, so their refusals come from what
// lies at the path. For ".png" std::filesystem sees a name without an extension, and for "photo."
// just a dot. The byte 0xff never occurs in valid UTF-8, though Linux file systems commonly allow
// it in a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyImageRefusal,
    ::testing::Values(
        RefusalCase{"Missing", "absent.png", RefusalCase::Make::Nothing, "p1",
                    "Source image file does not exist at path: {source}"},
        RefusalCase{"Folder", "album.png", RefusalCase::Make::Folder, "p1",
                    "Source path is not a file"},
        RefusalCase{"Tiff", "drawing.tiff", RefusalCase::Make::File, "p1",
                    std::string(UNSUPPORTED)},
        RefusalCase{"NoExtension", "notes", RefusalCase::Make::File, "p1",
                    std::string(UNSUPPORTED)},
        RefusalCase{"HiddenName", ".png", RefusalCase::Make::File, "p1", std::string(UNSUPPORTED)},
        RefusalCase{"EmptyExtension", "photo.", RefusalCase::Make::File, "p1",
                    std::string(UNSUPPORTED)},
        RefusalCase{"NotUtf8", "bad\xff.png", RefusalCase::Make::File, "p1", "Invalid filename"},
        RefusalCase{"ProjectIdThatIsAPath", "pic.png", RefusalCase::Make::File, "..",
                    "Not found: Project '..' not found", ErrorKind::NotFound},
        RefusalCase{"ProjectIdWithSlash", "pic.png", RefusalCase::Make::File, "p1/assets",
                    "Not found: Project 'p1/assets' not found", ErrorKind::NotFound}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace tolvane::project
