#pragma once
// A long call travels between the page and the window in pieces, each its own
// message, so that no one message holds the window's thread for long (a piece
// holds it a few milliseconds) while a long call takes few round trips: a long
// message goes in pieces of 512 Ki UTF-16 units (at most 1.5 MiB of UTF-8), a
// long answer in pieces of 1 MiB. The page sends a long message piece by piece
// (shell/ipc_shim.cpp), each once the one before was taken, and posts nothing
// else meanwhile; it takes a long answer back the same way, asking for each
// piece in turn, and joins the pieces once. This keeps the window's side of an
// answer that goes out in pieces: the text still to go, under the name the
// page asks for it by.
// Threads: main thread. Shell-internal.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::shell {

// The most bytes an answer goes out in at once.
inline constexpr std::size_t ANSWER_PIECE_BYTES = std::size_t{1} << 20;

// Where the piece of `text` that starts at `from` ends: at most `limit` bytes
// on, and never inside a UTF-8 character, so that each piece is text of its
// own. A piece holds at least one character.
std::size_t piece_end(std::string_view text, std::size_t from, std::size_t limit);

struct AnswerPiece {
    std::string text;
    std::uint64_t answer;  // what the page asks for the next piece by
    bool more;             // whether another piece follows
};

class OutgoingAnswers {
public:
    explicit OutgoingAnswers(std::size_t piece_bytes = ANSWER_PIECE_BYTES)
        : m_piece_bytes(piece_bytes) {}

    // Keeps `text`, which is longer than a piece, and gives its first piece.
    AnswerPiece start(std::string text);
    // The next piece of `answer`; nullopt when no answer of that name is
    // still going out. The text is let go with its last piece.
    std::optional<AnswerPiece> next(std::uint64_t answer);
    // Forgets every answer still going out, as when the page that asked is gone.
    void clear() { m_going.clear(); }
    std::size_t going() const { return m_going.size(); }

private:
    struct Going {
        std::string text;
        std::size_t sent = 0;
    };
    AnswerPiece piece_of(std::uint64_t answer, Going& going);

    std::size_t m_piece_bytes;
    std::uint64_t m_next_answer = 1;
    std::map<std::uint64_t, Going> m_going;
};

}  // namespace tolvane::shell
