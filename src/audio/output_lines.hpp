#pragma once
// A program's output cut into lines as its chunks arrive: a line that one
// read splits is held until the rest comes, so no line is ever seen in two
// halves. Lines end at a line feed; a carriage return before it is dropped.
// Threads: one owner.

#include <functional>
#include <string>
#include <string_view>

namespace tolvane::audio {

class OutputLines {
public:
    using LineSink = std::function<void(std::string_view line)>;

    // Hands every line that `chunk` completes to `sink`, in order.
    void feed(std::string_view chunk, const LineSink& sink);
    // The output has ended: a last line without its line feed goes to `sink` too.
    void finish(const LineSink& sink);

private:
    std::string m_partial;
};

}  // namespace tolvane::audio
