/*
 * Cuts a long answer into pieces on demand. Each map entry holds the whole text and a byte offset;
 * a request moves the offset on, and the entry goes once the offset reaches the end.
 */
#include "shell/message_pieces.hpp"

#include <utility>

#include "infra/utf8.hpp"

namespace tolvane::shell {

// With a limit of 5, the six bytes of "abcdé" give a first piece ending at 4, because é takes
// bytes 4 and 5.
std::size_t piece_end(std::string_view text, std::size_t from, std::size_t limit) {
    const std::string_view rest = text.substr(from);
    std::size_t length = utf8::prefix(rest, limit).size();
    // A limit shorter than the character: the piece takes the whole of it.
    if (length == 0) length = utf8::first_characters(rest, 1).size();
    return from + length;
}

AnswerPiece OutgoingAnswers::start(std::string text) {
    const std::uint64_t answer = m_next_answer++;
    Going& going = m_going.emplace(answer, Going{std::move(text)}).first->second;
    return piece_of(answer, going);
}

std::optional<AnswerPiece> OutgoingAnswers::next(std::uint64_t answer) {
    auto found = m_going.find(answer);
    if (found == m_going.end()) return std::nullopt;
    // The piece owns a copy of its bytes, so erasing the entry below leaves it intact.
    AnswerPiece piece = piece_of(answer, found->second);
    if (!piece.more) m_going.erase(found);
    return piece;
}

AnswerPiece OutgoingAnswers::piece_of(std::uint64_t answer, Going& going) {
    const std::size_t from = going.sent;
    going.sent = piece_end(going.text, from, m_piece_bytes);
    return AnswerPiece{going.text.substr(from, going.sent - from), answer,
                       going.sent < going.text.size()};
}

}  // namespace tolvane::shell
