// Streamed answers from outside: the lines of a chat provider's event stream,
// and a speech job's event stream fed in pieces whose sizes the input's first
// byte chooses, as the network would cut it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "auth/tts_event_stream.hpp"
#include "chat/sse_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0];
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    for (std::size_t start = 0; start <= stream.size();) {
        const std::size_t end = stream.find('\n', start);
        (void)tolvane::chat::parse_sse_line(stream.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }

    for (const auto charset :
         {tolvane::auth::StreamCharset::Utf8, tolvane::auth::StreamCharset::Latin1}) {
        tolvane::auth::TtsEventReader reader(charset);
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            if (reader.feed(stream.substr(at, piece))) break;
        }
        (void)reader.finish();
    }
    return 0;
}
