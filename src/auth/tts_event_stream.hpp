#pragma once
// Reading a speech job's event stream (server-sent events) as it arrives. The
// stream is split into lines at line feeds, carriage returns at a line's end
// dropped, each line decoded from the stream's charset. "event:" names the
// current event (it stays in force across blank lines); "data:" lines carry
// JSON. The first data line of a `complete` or `failed` event decides the job,
// so the reader stops there and the caller need not wait for the service to
// close the connection; every other line is ignored.
//
// Decisions (texts):
// - `complete` with a string "audio_url": that path;
// - `complete` whose data is no JSON: "TTS complete event parse failed: {}"
//   with the reader's text; without a string "audio_url": "No audio_url in
//   TTS complete event";
// - `failed`: its string "error" (an empty one included), else "TTS
//   generation failed";
// - the end of the stream before either: "TTS SSE stream ended without a
//   complete or failed event".
// Threads: a reader belongs to the thread that feeds it. No I/O.

#include <optional>
#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::auth {

enum class StreamCharset { Utf8, Latin1 };

// The charset a Content-Type names: ISO-8859-1 (and its ASCII subset) or UTF-8,
// which also stands for a missing or unknown one. Invalid UTF-8 is replaced.
StreamCharset stream_charset(std::optional<std::string_view> content_type);

class TtsEventReader {
public:
    explicit TtsEventReader(StreamCharset charset = StreamCharset::Utf8) : m_charset(charset) {}

    // Takes the next piece of the body; the decision once it has been read
    // (and the same decision for every later piece), nullopt until then.
    const std::optional<TextResult<std::string>>& feed(std::string_view bytes);
    // The stream has ended: a last line without its line feed still counts.
    TextResult<std::string> finish();

private:
    void take_line(std::string_view raw);

    StreamCharset m_charset;
    std::string m_partial;
    std::string m_event;
    std::optional<TextResult<std::string>> m_decision;
};

// The whole text of a stream at once: the audio path, or the error text.
TextResult<std::string> parse_tts_event_stream(std::string_view text);

}  // namespace tolvane::auth
