// The chapter and tag file, byte for byte, and the encoder's argument list.

#include "export_audio/ffmetadata.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "audio/aac_encode.hpp"

namespace tolvane::export_::audio {
namespace {

// One row of the table. The expected text is stored whole, so a change in line order, spacing or
// escaping shows up as a failure. The friend PrintTo is found by argument lookup, and makes a
// failing row print its name instead of all its fields.
struct MetadataCase {
    const char* name;
    // Absent metadata and metadata with only a cover give the same tag section, the bare genre
    // line. The cover path leaves no trace in this text; it reaches the encoder as an input of its
    // own.
    std::optional<AudiobookMetadata> metadata;
    std::vector<ChapterMark> chapters;
    // Supplies the end of the last chapter, as no later start can: 1.25 becomes END=1250. Without
    // chapters it has no effect on the text.
    double total_secs;
    std::string expected;
    friend void PrintTo(const MetadataCase& c, std::ostream* out) { *out << c.name; }
};

class FfmetadataText : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(FfmetadataText, IsWrittenExactly) {
    const MetadataCase& c = GetParam();
    // The comparison is exact, so it also covers the blank line ahead of each [CHAPTER] block and
    // the newline that ends the text.
    EXPECT_EQ(build_ffmetadata(c.metadata, c.chapters, c.total_secs), c.expected);
}

// A backslash goes in front of =, ;, #, a backslash, a line feed and a carriage return, in tags
// and chapter titles alike; without it a title such as "A=B" could not be told from syntax. Times
// are seconds turned into whole milliseconds: 10.0004 gives 10000.4, cut to 10000, and -1.0 gives
// 0. A chapter starting at 5.0 with a total of 4.0 ends at 5000, so END never precedes START in
// these rows. Each row's name becomes part of a test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FfmetadataText,
    ::testing::Values(
        MetadataCase{"no_metadata", std::nullopt, {}, 1.0, ";FFMETADATA1\ngenre=Audiobook\n"},
        MetadataCase{"only_a_cover",
                     AudiobookMetadata{.cover_image_path = "/c.png"},
                     {{"One", 0}},
                     1.25,
                     ";FFMETADATA1\ngenre=Audiobook\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\n"
                     "END=1250\ntitle=One\n"},
        MetadataCase{
            "tags_and_escapes",
            AudiobookMetadata{.title = "A=B", .author = "x;y#z", .book_title = "b\\s\nr\r"},
            {{"Act 1; Scene=2", 0}},
            2.0,
            ";FFMETADATA1\ntitle=A\\=B\nartist=x\\;y\\#z\nalbum=b\\\\s\\\nr\\\r\n"
            "genre=Audiobook\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2000\n"
            "title=Act 1\\; Scene\\=2\n"},
        // Ends are the next start; an empty chapter's START and END meet; the last ends
        // at the total; fractions of a millisecond are dropped, negatives become 0.
        MetadataCase{"chapter_ends",
                     std::nullopt,
                     {{"a", -1.0}, {"b", 10.0004}, {"c", 10.0004}, {"d", 15.0}},
                     15.2,
                     ";FFMETADATA1\ngenre=Audiobook\n"
                     "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=a\n"
                     "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=10000\ntitle=b\n"
                     "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=15000\ntitle=c\n"
                     "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=15000\nEND=15200\ntitle=d\n"},
        MetadataCase{"end_before_start_is_raised",
                     std::nullopt,
                     {{"a", 5.0}},
                     4.0,
                     ";FFMETADATA1\ngenre=Audiobook\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=5000\n"
                     "END=5000\ntitle=a\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The argument order is part of the contract, because ffmpeg applies options to the input or
// output that follows them. The whitelist therefore has to be repeated before each -i, and the
// output options have to stand after the last input.
TEST(AacArguments, EveryPathIsAnAbsoluteFileBehindItsWhitelist) {
    // The cover stays unset for the first half. The output name ends in ".part-1", an extension
    // that tells ffmpeg nothing about the container, which is why "-f ipod" has to be given.
    tolvane::audio::AacEncodeJob job{.wav = "/w/concat.wav",
                                     .chapters = "/t/chapters.ffmeta",
                                     .bitrate_kbps = 192,
                                     .output = "/out/.-y.m4b.part-1"};
    // Inputs are numbered in the order given: 0 is the audio and 1 the chapter file, so "0:a"
    // takes the sound while both "1" values take tags and chapters from the text file. Swapping
    // the inputs would break all three references.
    const std::vector<std::string> without_cover{"-nostdin",
                                                 "-y",
                                                 "-protocol_whitelist",
                                                 "file",
                                                 "-i",
                                                 "file:/w/concat.wav",
                                                 "-protocol_whitelist",
                                                 "file",
                                                 "-i",
                                                 "file:/t/chapters.ffmeta",
                                                 "-map",
                                                 "0:a",
                                                 "-map_metadata",
                                                 "1",
                                                 "-map_chapters",
                                                 "1",
                                                 "-c:a",
                                                 "aac",
                                                 "-b:a",
                                                 "192k",
                                                 "-movflags",
                                                 "+faststart",
                                                 "-f",
                                                 "ipod",
                                                 "file:/out/.-y.m4b.part-1"};
    EXPECT_EQ(tolvane::audio::build_aac_args(job), without_cover);

    // The same job is reused, so the second list can differ only through the cover and the
    // bitrate.
    job.cover = "/img/-cover.jpg";
    job.bitrate_kbps = 96;
    // The cover comes in as a third input, after the chapter file, so the numbers 0 and 1 keep
    // their meaning and the picture is mapped as "2:v". It also brings a video codec and the
    // attached_pic disposition, which marks the stream as cover art and not as a film. The bitrate
    // of 96 turns into "96k".
    const std::vector<std::string> with_cover{"-nostdin",
                                              "-y",
                                              "-protocol_whitelist",
                                              "file",
                                              "-i",
                                              "file:/w/concat.wav",
                                              "-protocol_whitelist",
                                              "file",
                                              "-i",
                                              "file:/t/chapters.ffmeta",
                                              "-protocol_whitelist",
                                              "file",
                                              "-i",
                                              "file:/img/-cover.jpg",
                                              "-map",
                                              "0:a",
                                              "-map",
                                              "2:v",
                                              "-map_metadata",
                                              "1",
                                              "-map_chapters",
                                              "1",
                                              "-c:a",
                                              "aac",
                                              "-b:a",
                                              "96k",
                                              "-c:v",
                                              "mjpeg",
                                              "-disposition:v",
                                              "attached_pic",
                                              "-movflags",
                                              "+faststart",
                                              "-f",
                                              "ipod",
                                              "file:/out/.-y.m4b.part-1"};
    EXPECT_EQ(tolvane::audio::build_aac_args(job), with_cover);
}

}  // namespace
}  // namespace tolvane::export_::audio
