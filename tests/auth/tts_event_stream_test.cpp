// The speech job's event stream: which line decides, what it decides, and the
// same decision whether the text comes whole or a byte at a time.

#include "auth/tts_event_stream.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tolvane::auth {
namespace {

struct StreamCase {
    std::string name;
    std::string text;
    std::optional<std::string> audio_url;  // the decision when it is a path
    std::string error;                     // the decision's beginning when it is an error

    // Lets gtest print the case by name in a failure instead of dumping the bytes of the struct.
    friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }
};

// The decision when the text runs out before a data line has come under `complete` or `failed`.
const std::string ENDED = "TTS SSE stream ended without a complete or failed event";

class TtsEventStream : public ::testing::TestWithParam<StreamCase> {
protected:
    // A set audio_url means the case must succeed. Otherwise the error must match in full, except
    // for the parse failure, where only the beginning is fixed.
    void expect(const TextResult<std::string>& decided) const {
        const StreamCase& expected = GetParam();
        if (expected.audio_url) {
            ASSERT_TRUE(decided.has_value()) << decided.error();
            EXPECT_EQ(*decided, *expected.audio_url);
        } else {
            ASSERT_FALSE(decided.has_value()) << *decided;
            EXPECT_TRUE(decided.error().starts_with(expected.error)) << decided.error();
            // The exact comparison also covers the case with an empty error, since any text starts
            // with an empty string.
            if (expected.error != "TTS complete event parse failed: ") {
                EXPECT_EQ(decided.error(), expected.error);
            }
        }
    }
};

TEST_P(TtsEventStream, DecidesOnTheWholeText) {
    expect(parse_tts_event_stream(GetParam().text));
}

TEST_P(TtsEventStream, DecidesTheSameFedAByteAtATime) {
    TtsEventReader reader;
    // Lines and their CR LF endings are split between calls here, so the reader has to keep a
    // partial line from one call to the next.
    for (char byte : GetParam().text) reader.feed(std::string_view(&byte, 1));
    // A last line without a line feed stays undecided until finish() is called.
    expect(reader.finish());
}

// An event name holds until the next event line, even across blank lines, and is compared with
// case, so `Complete` is ignored like `queued`. Spaces around names and payloads are dropped, and
// so is the extra carriage return in `event:complete\r\r\n`. The first data line under a final
// name decides: "/first" stands although a second path and a failure follow. An empty error string
// is passed on as it is, while a number or unreadable JSON gives the general failure text.
INSTANTIATE_TEST_SUITE_P(
    Table, TtsEventStream,
    ::testing::Values(
        StreamCase{"Complete", "event: complete\ndata: {\"audio_url\":\"/a/1.wav\"}\n\n",
                   "/a/1.wav", ""},
        StreamCase{"ProgressThenCompleteWithCrLf",
                   "event: progress\r\ndata: {\"progress\":50}\r\n\r\nevent:complete\r\r\n"
                   "data:{\"audio_url\":\"/x\"}\r\n",
                   "/x", ""},
        StreamCase{"NameStaysAcrossBlankAndCommentLines",
                   "event: complete\n\n: keep-alive\nid: 7\ndata: {\"audio_url\":\"/k\"}\n", "/k",
                   ""},
        StreamCase{"NameAndPayloadTrimmed", "event: \t complete \ndata:   {\"audio_url\":\"/t\"}  ",
                   "/t", ""},
        StreamCase{"LastLineWithoutLineFeed", "event: complete\ndata: {\"audio_url\":\"/n\"}", "/n",
                   ""},
        StreamCase{"FirstFinalDataLineDecides",
                   "event: complete\ndata: {\"audio_url\":\"/first\"}\ndata: "
                   "{\"audio_url\":\"/second\"}\nevent: failed\ndata: {\"error\":\"late\"}\n",
                   "/first", ""},
        StreamCase{"DataBeforeAnyEventIgnored",
                   "data: {\"audio_url\":\"/early\"}\nevent: complete\ndata: "
                   "{\"audio_url\":\"/late\"}\n",
                   "/late", ""},
        StreamCase{"OtherEventsDataIgnored",
                   "event: queued\ndata: {\"audio_url\":\"/q\"}\nevent: Complete\ndata: "
                   "{\"audio_url\":\"/c\"}\n",
                   std::nullopt, ENDED},
        StreamCase{"FailedWithError", "event: failed\ndata: {\"error\":\"voice unavailable\"}\n",
                   std::nullopt, "voice unavailable"},
        StreamCase{"FailedWithEmptyError", "event: failed\ndata: {\"error\":\"\"}\n", std::nullopt,
                   ""},
        StreamCase{"FailedWithoutStringError", "event: failed\ndata: {\"error\":5}\n", std::nullopt,
                   "TTS generation failed"},
        StreamCase{"FailedWithNoJson", "event: failed\ndata: oops\n", std::nullopt,
                   "TTS generation failed"},
        StreamCase{"CompleteWithNoJson", "event: complete\ndata: {\"audio_url\":\n", std::nullopt,
                   "TTS complete event parse failed: "},
        StreamCase{"CompleteWithoutStringUrl", "event: complete\ndata: {\"audio_url\":null}\n",
                   std::nullopt, "No audio_url in TTS complete event"},
        StreamCase{"CompleteWithArray", "event: complete\ndata: [\"/a\"]\n", std::nullopt,
                   "No audio_url in TTS complete event"},
        StreamCase{"EmptyStream", "", std::nullopt, ENDED},
        StreamCase{"EndsAfterTheEventLine", "event: complete\n\n", std::nullopt, ENDED}),
    [](const auto& test_case) { return test_case.param.name; });

TEST(TtsEventReader, DecidesAtTheFinalLineWithoutWaitingForMore) {
    TtsEventReader reader;
    EXPECT_FALSE(reader.feed("event: progress\ndata: {}\nevent: complete\n"));
    EXPECT_FALSE(reader.feed("data: {\"audio_url\":\"/a\"}"));  // the line may still grow
    // The leading line feed ends the pending data line, which settles the decision; the failed
    // event in the same chunk comes too late.
    const auto& decided = reader.feed("\nevent: failed\ndata: {\"error\":\"x\"}\n");
    ASSERT_TRUE(decided && decided->has_value());
    EXPECT_EQ(**decided, "/a");
    EXPECT_EQ(reader.finish(), TextResult<std::string>("/a"));
}

struct CharsetCase {
    std::optional<std::string> content_type;
    StreamCharset charset;
};

class TtsStreamCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(TtsStreamCharset, FollowsTheContentType) {
    EXPECT_EQ(stream_charset(GetParam().content_type), GetParam().charset);
}

// The parameter may follow another one, be written in capitals and have its value in quotes.
// us-ascii reads as Latin1, while koi8-r falls back to Utf8, as a missing content type does.
// `xcharset` shows that the whole parameter name must match, not just its end.
INSTANTIATE_TEST_SUITE_P(
    Table, TtsStreamCharset,
    ::testing::Values(
        CharsetCase{std::nullopt, StreamCharset::Utf8},
        CharsetCase{"text/event-stream", StreamCharset::Utf8},
        CharsetCase{"text/event-stream; charset=utf-8", StreamCharset::Utf8},
        CharsetCase{"text/event-stream;CHARSET=\"ISO-8859-1\"", StreamCharset::Latin1},
        CharsetCase{"text/event-stream; q=1; charset=us-ascii", StreamCharset::Latin1},
        CharsetCase{"text/event-stream; charset=koi8-r", StreamCharset::Utf8},
        CharsetCase{"text/event-stream; xcharset=latin1", StreamCharset::Utf8}));

TEST(TtsEventReader, DecodesEachLineFromTheStreamsCharset) {
    // 0xE9 is é in Latin-1, which UTF-8 writes as C3 A9. Read as UTF-8 it opens a three-byte
    // sequence, but a quote follows, so it becomes U+FFFD (EF BF BD) and the quote is kept to
    // close the JSON string.
    const std::string failed = "event: failed\ndata: {\"error\":\"caf\xE9\"}\n";
    TtsEventReader latin(StreamCharset::Latin1);
    latin.feed(failed);
    EXPECT_EQ(latin.finish().error(), "caf\xC3\xA9");
    // The same byte is no UTF-8: it is replaced, and the JSON still reads.
    TtsEventReader utf8(StreamCharset::Utf8);
    utf8.feed(failed);
    EXPECT_EQ(utf8.finish().error(), "caf\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tolvane::auth
