#include "shell/message_pieces.hpp"

#include <algorithm>
#include <utility>

namespace tolvane::shell {
namespace {

bool continues_character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::size_t piece_end(std::string_view text, std::size_t from, std::size_t limit) {
    std::size_t end = std::min(text.size(), from + limit);
    if (end == text.size()) return end;
    std::size_t start_of_character = end;
    while (start_of_character > from && continues_character(text[start_of_character])) {
        --start_of_character;
    }
    if (start_of_character > from) return start_of_character;
    // A limit shorter than the character: the piece takes the whole of it.
    while (end < text.size() && continues_character(text[end])) ++end;
    return end;
}

AnswerPiece OutgoingAnswers::start(std::string text) {
    const std::uint64_t answer = m_next_answer++;
    Going& going = m_going.emplace(answer, Going{std::move(text)}).first->second;
    return piece_of(answer, going);
}

std::optional<AnswerPiece> OutgoingAnswers::next(std::uint64_t answer) {
    auto found = m_going.find(answer);
    if (found == m_going.end()) return std::nullopt;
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
