#pragma once
// The window's thread as the program has it: a GTK window on the calling
// thread's main loop with two web views on the application's origin, one
// behind the real command channel (the shim, the message reading, the answers'
// envelopes) and the given command handler, one with the bare web view's echo
// handler (bench/shell/bare_webview.cpp), so that both carry the same messages
// in the same run. The probe times the window's thread: a 10 ms timeout of the
// main loop, and how late it fires.
//
// Threads: the thread that called gtk_init, which runs the main loop while it
// waits for a page.

#include <chrono>
#include <memory>
#include <string>

#include "infra/result.hpp"

namespace tolvane::shell {
class CommandHandler;
}

namespace tolvane::bench {

class ChannelWindow {
public:
    enum class View { Channel, Bare };

    // Waits until both pages have loaded.
    explicit ChannelWindow(shell::CommandHandler& commands);
    ~ChannelWindow();
    ChannelWindow(const ChannelWindow&) = delete;
    ChannelWindow& operator=(const ChannelWindow&) = delete;

    // Runs `body`, the body of an async function, in the page of `view`, and
    // the main loop until it settles: its value as JSON text, or the text of
    // its rejection. The channel's page calls through
    // `window.__TOLVANE_IPC__.invoke`, the bare one through
    // `window.webkit.messageHandlers.bench.postMessage`.
    TextResult<std::string> run(View view, const std::string& body);

    // The longest the main loop was held since the last reset, in milliseconds.
    double held_max_ms() const;
    void reset_probe();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The process's resident memory now and at its peak since the last reset, in bytes.
struct ResidentMemory {
    static void reset_peak();
    static std::size_t now();
    static std::size_t peak();
};

}  // namespace tolvane::bench
