/*
 * Checks how a request for a local file becomes an answer, in three layers: the Range header is
 * parsed against the file size, the path is resolved against an allowed root, and both results are
 * joined into a status, headers and body. The first layer works on plain values, while the other
 * two use real files in temporary folders, because links and file types matter there. The later
 * tests rely on the rules of the earlier ones, so when several fail, start with the parsing and
 * path cases.
 */
#include "shell/asset_scheme.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::shell {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;
using Kind = RangeRequest::Kind;

// The expected ranges hold the first and the last byte, both included, so {0, 99} stands for 100
// bytes.
struct RangeCase {
    std::string name;
    std::string header;
    std::uint64_t size;
    RangeRequest expected;
};

class RangeHeader : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeHeader, ParsesAgainstTheFileSize) {
    EXPECT_EQ(parse_range_header(GetParam().header, GetParam().size), GetParam().expected);
}

// A suffix counts from the end: "-100" of 1000 bytes gives 900 to 999, and "-5000" is cut to the
// whole file, 0 to 999. An end past the file is clamped to 999, but a start of 1000 is already one
// past the last byte and cannot be satisfied. Headers that are malformed, reversed or in another
// unit are ignored and give Whole, not an error. An end too large for 64 bits falls in that group
// too and is not clamped.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeHeader,
    ::testing::Values(
        RangeCase{"NoHeader", "", 1000, {Kind::Whole, {}}},
        RangeCase{"Closed", "bytes=0-99", 1000, {Kind::Partial, {{0, 99}}}},
        RangeCase{"OpenEnded", "bytes=500-", 1000, {Kind::Partial, {{500, 999}}}},
        RangeCase{"Suffix", "bytes=-100", 1000, {Kind::Partial, {{900, 999}}}},
        RangeCase{"SuffixLongerThanFile", "bytes=-5000", 1000, {Kind::Partial, {{0, 999}}}},
        RangeCase{"EndClampedToFile", "bytes=10-5000", 1000, {Kind::Partial, {{10, 999}}}},
        RangeCase{"UnitCaseAndBlanks", "BYTES= 0-0 ", 1000, {Kind::Partial, {{0, 0}}}},
        RangeCase{"Several", "bytes=0-1, 4-5", 1000, {Kind::Partial, {{0, 1}, {4, 5}}}},
        RangeCase{
            "UnsatisfiablePartDropped", "bytes=0-1,2000-3000", 1000, {Kind::Partial, {{0, 1}}}},
        RangeCase{"StartPastEnd", "bytes=1000-", 1000, {Kind::Unsatisfiable, {}}},
        RangeCase{"EmptySuffix", "bytes=-0", 1000, {Kind::Unsatisfiable, {}}},
        RangeCase{"EmptyFile", "bytes=0-", 0, {Kind::Unsatisfiable, {}}},
        RangeCase{"Reversed", "bytes=5-1", 1000, {Kind::Whole, {}}},
        RangeCase{"OtherUnit", "items=0-1", 1000, {Kind::Whole, {}}},
        RangeCase{"NotANumber", "bytes=a-b", 1000, {Kind::Whole, {}}},
        RangeCase{"NoDash", "bytes=12", 1000, {Kind::Whole, {}}},
        RangeCase{"Overflow", "bytes=0-99999999999999999999999", 1000, {Kind::Whole, {}}}),
    [](const auto& tested) { return tested.param.name; });

// The last three values match the refusals of AssetRefusal; Served stands for a resolved path.
enum class Expect { Served, Traversal, OutsideScope, NotFound };

struct ScopeCase {
    std::string name;
    std::string path;  // "{root}" and "{outside}" are replaced by the fixture's folders
    Expect expect;
};

// The parameters are built before any fixture exists, so they cannot contain the temporary
// folders' real paths. They carry placeholders, which expand() fills in when the test runs.
class AssetScope : public ::testing::TestWithParam<ScopeCase> {
protected:
    // Lays out files that are allowed and two ways to leave the root. link.txt lies inside the
    // root but leads to a file outside it. The "-evil" folder is a sibling whose path starts with
    // the same characters as the root, so a comparison of strings without regard to the separator
    // would let it in.
    AssetScope() {
        write_file(m_root / "projects/p1/.studio/storyboard/shot one.png", "png");
        write_file(m_root / "projects/p1/audio/a.wav", "wav");
        write_file(m_outside / "secret.txt", "secret");
        fs::create_symlink(m_outside / "secret.txt", m_root / "projects/p1/link.txt");
        fs::create_directories(m_root.path().string() + "-evil");
        write_file(m_root.path().string() + "-evil/x.png", "x");
    }
    // The sibling folder lies beside m_root, not in it, so it has to be removed by hand. The
    // destructor body runs before the members are destroyed, so m_root.path() can still be used.
    ~AssetScope() override { fs::remove_all(m_root.path().string() + "-evil"); }

    // Replaces the first occurrence of each placeholder and leaves other text alone.
    // "{root}-evil/x.png" thus becomes the path of the sibling folder's file.
    std::string expand(std::string path) const {
        for (auto [key, value] : {std::pair{std::string("{root}"), m_root.path().string()},
                                  std::pair{std::string("{outside}"), m_outside.path().string()}}) {
            if (auto at = path.find(key); at != std::string::npos)
                path.replace(at, key.size(), value);
        }
        return path;
    }
    TempDir m_root;
    TempDir m_outside;
};

// Each branch asserts has_value() first, because reading the error of a success, or the path of a
// refusal, is not allowed.
TEST_P(AssetScope, ServesOnlyRegularFilesInsideTheScope) {
    const std::string path = expand(GetParam().path);
    auto resolved = resolve_asset_path(m_root.path(), path);
    switch (GetParam().expect) {
        case Expect::Served:
            ASSERT_TRUE(resolved.has_value()) << resolved.error().message;
            EXPECT_TRUE(fs::is_regular_file(*resolved));
            break;
        case Expect::Traversal:
            ASSERT_FALSE(resolved.has_value());
            EXPECT_EQ(resolved.error().refusal, AssetRefusal::Traversal);
            EXPECT_EQ(resolved.error().message,
                      "cannot traverse directory, rewrite the path without the use of `../`");
            break;
        case Expect::OutsideScope: {
            ASSERT_FALSE(resolved.has_value());
            EXPECT_EQ(resolved.error().refusal, AssetRefusal::OutsideScope);
            // The message shows the path after percent-decoding, so the expected text is decoded
            // here as well. Replacing one "%2F" is enough, as no other escape occurs in the
            // OutsideScope cases. For link.txt the message names the link that was asked for, not
            // its target.
            std::string decoded = path;
            if (auto at = decoded.find("%2F"); at != std::string::npos) decoded.replace(at, 3, "/");
            EXPECT_EQ(resolved.error().message,
                      "asset protocol not configured to allow the path: " + decoded);
            break;
        }
        case Expect::NotFound:
            ASSERT_FALSE(resolved.has_value());
            EXPECT_EQ(resolved.error().refusal, AssetRefusal::NotFound);
            break;
    }
}

// "%20" must be decoded to find "shot one.png", and "%2E%2E" must be decoded before the check for
// "..", or it would slip past it. The relative path names a file that exists under the root, yet
// it is refused: paths are not completed with the root. A folder inside the scope gives NotFound,
// just like a file that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetScope,
    ::testing::Values(
        ScopeCase{"StudioFolderMedia", "{root}/projects/p1/.studio/storyboard/shot%20one.png",
                  Expect::Served},
        ScopeCase{"ProjectAudio", "{root}/projects/p1/audio/a.wav", Expect::Served},
        ScopeCase{"OutsideFile", "{outside}/secret.txt", Expect::OutsideScope},
        ScopeCase{"EncodedSlashOutside", "{outside}%2Fsecret.txt", Expect::OutsideScope},
        ScopeCase{"LinkLeadingOutside", "{root}/projects/p1/link.txt", Expect::OutsideScope},
        ScopeCase{"SiblingWithSamePrefix", "{root}-evil/x.png", Expect::OutsideScope},
        ScopeCase{"DotDot", "{root}/projects/../../etc/passwd", Expect::Traversal},
        ScopeCase{"EncodedDotDot", "{root}/projects/%2E%2E/x", Expect::Traversal},
        ScopeCase{"Relative", "projects/p1/audio/a.wav", Expect::OutsideScope},
        ScopeCase{"MissingInside", "{root}/projects/p1/none.png", Expect::NotFound},
        ScopeCase{"FolderInside", "{root}/projects/p1", Expect::NotFound}),
    [](const auto& tested) { return tested.param.name; });

class AssetAnswers : public ::testing::Test {
protected:
    // The big file is ten bytes longer than the largest range served at once. The 'z' sits at
    // index MAX_RANGE_BYTES - 1, the last byte that still fits, so a cut one byte too early or too
    // late shows in the body.
    AssetAnswers() {
        write_file(m_file, "0123456789");
        std::string big(MAX_RANGE_BYTES + 10, 'a');
        big[MAX_RANGE_BYTES - 1] = 'z';
        write_file(m_big, big);
    }
    // Returns nullopt for an absent header, so a comparison with the expected text fails with a
    // readable message. Names are matched exactly, including case.
    static std::optional<std::string> header(const AssetAnswer& answer, std::string_view name) {
        for (const auto& [key, value] : answer.headers) {
            if (key == name) return value;
        }
        return std::nullopt;
    }
    TempDir m_root;
    // Both paths are built from m_root, which therefore has to stay declared before them.
    fs::path m_file = m_root / "projects/p1/audio/a.wav";
    fs::path m_big = m_root / "projects/p1/clip.mp4";
};

// Without a Range header the answer names the file to stream and its size. The path is compared in
// canonical form, because the temporary folder may itself be reached through a link.
TEST_F(AssetAnswers, WholeFileIsStreamedWithItsType) {
    AssetAnswer answer = answer_asset_request(m_root.path(), m_file.string(), "");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.content_type, "audio/wav");
    EXPECT_EQ(answer.whole_file, fs::canonical(m_file));
    EXPECT_EQ(answer.whole_size, 10u);
    EXPECT_EQ(header(answer, "Accept-Ranges"), "bytes");
}

// A suffix of 3 in a file of 10 bytes starts at 10 - 3 = 7 and ends at 9, which holds "789".
TEST_F(AssetAnswers, OneRangeIsPartialContent) {
    AssetAnswer answer = answer_asset_request(m_root.path(), m_file.string(), "bytes=-3");
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.body, "789");
    EXPECT_EQ(header(answer, "Content-Range"), "bytes 7-9/10");
}

// "bytes=0-" asks for the whole file, but the body stops at MAX_RANGE_BYTES. Content-Range reports
// the range really sent, 0 to 1023999, along with the full size, so a client can ask for the
// remaining ten bytes. The literal ties this test to a limit of 1024000 bytes.
TEST_F(AssetAnswers, ALongRangeIsCutFromItsStart) {
    AssetAnswer answer = answer_asset_request(m_root.path(), m_big.string(), "bytes=0-");
    EXPECT_EQ(answer.status, 206);
    ASSERT_EQ(answer.body.size(), MAX_RANGE_BYTES);
    EXPECT_EQ(answer.body.back(), 'z');
    EXPECT_EQ(header(answer, "Content-Range"),
              "bytes 0-1023999/" + std::to_string(MAX_RANGE_BYTES + 10));
}

// The boundary is read from the content type, so the test does not depend on its value. The prefix
// is asserted first, since substr throws when it starts past the end of the string. Every part
// opens with a line break and "--" plus the boundary, and a blank line parts its headers from its
// bytes; the last boundary ends in another "--".
TEST_F(AssetAnswers, SeveralRangesMakeOneMultipartBody) {
    AssetAnswer answer = answer_asset_request(m_root.path(), m_file.string(), "bytes=0-1,8-9");
    EXPECT_EQ(answer.status, 206);
    const std::string prefix = "multipart/byteranges; boundary=";
    ASSERT_TRUE(answer.content_type.starts_with(prefix)) << answer.content_type;
    const std::string boundary = answer.content_type.substr(prefix.size());
    EXPECT_EQ(answer.body,
              "\r\n--" + boundary +
                  "\r\nContent-Type: audio/wav\r\nContent-Range: bytes 0-1/10\r\n\r\n01"
                  "\r\n--" +
                  boundary +
                  "\r\nContent-Type: audio/wav\r\nContent-Range: bytes 8-9/10\r\n\r\n89"
                  "\r\n--" +
                  boundary + "--\r\n");
}

TEST_F(AssetAnswers, RefusalsCarryTheirStatusAndText) {
    AssetAnswer unsatisfiable = answer_asset_request(m_root.path(), m_file.string(), "bytes=10-");
    EXPECT_EQ(unsatisfiable.status, 416);
    EXPECT_EQ(header(unsatisfiable, "Content-Range"), "bytes */10");
    EXPECT_EQ(unsatisfiable.body, "");

    AssetAnswer traversal = answer_asset_request(m_root.path(), "/a/../etc/passwd", "");
    EXPECT_EQ(traversal.status, 403);
    EXPECT_EQ(traversal.body,
              "cannot traverse directory, rewrite the path without the use of `../`");

    // The request carries a range that would fit many files, and the answer is still 403: the
    // refusal of the path wins over the range. whole_file stays empty, so there is nothing to
    // stream.
    AssetAnswer outside = answer_asset_request(m_root.path(), "/etc/passwd", "bytes=0-1");
    EXPECT_EQ(outside.status, 403);
    EXPECT_EQ(outside.body, "asset protocol not configured to allow the path: /etc/passwd");
    EXPECT_EQ(outside.whole_file, std::nullopt);

    AssetAnswer missing =
        answer_asset_request(m_root.path(), (m_root / "projects/none.png").string(), "");
    EXPECT_EQ(missing.status, 404);
}

// The upper-case "PNG" must give the same type as "png", and a name without an extension falls
// back to the general binary type.
TEST(AssetContentType, ByExtensionInAnyCase) {
    EXPECT_EQ(asset_content_type("/a/b.PNG"), "image/png");
    EXPECT_EQ(asset_content_type("/a/b.mp4"), "video/mp4");
    EXPECT_EQ(asset_content_type("/a/b.wav"), "audio/wav");
    EXPECT_EQ(asset_content_type("/a/b"), "application/octet-stream");
}

}  // namespace
}  // namespace tolvane::shell
