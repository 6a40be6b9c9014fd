// A long answer goes to the page in pieces: each piece is whole UTF-8 text,
// the pieces put together are the answer byte for byte, and the answer is let
// go with its last piece.

#include "shell/message_pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tolvane::shell {
namespace {

TEST(PieceEnd, EndsAtTheLimitOrBeforeTheCharacterItWouldSplit) {
    struct Case {
        std::string_view text;
        std::size_t from;
        std::size_t limit;
        std::size_t end;
    };
    // "é" is two bytes, "€" three, "😀" four.
    const Case cases[] = {
        {"abcdef", 0, 4, 4},
        {"abcdef", 4, 4, 6},        // the rest is shorter than the limit
        {"ab\u00e9cd", 0, 3, 2},    // the limit falls inside é
        {"ab\u00e9cd", 0, 4, 4},    // after é
        {"a\u20ac", 0, 2, 1},       // inside €
        {"a\U0001F600b", 0, 4, 1},  // inside 😀
        {"a\U0001F600b", 1, 4, 5},  // 😀 exactly
        {"\U0001F600b", 0, 2, 4},   // a limit shorter than the character takes the whole of it
        {"\u00e9\u00e9\u00e9", 2, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piece_end(c.text, c.from, c.limit), c.end)
            << "from " << c.from << " limit " << c.limit << " in " << c.text;
    }
}

std::string taken_whole(OutgoingAnswers& answers, std::string text) {
    AnswerPiece piece = answers.start(std::move(text));
    std::string whole = piece.text;
    while (piece.more) {
        auto next = answers.next(piece.answer);
        if (!next) return whole + "<the answer went missing>";
        EXPECT_LE(next->text.size(), 8U);
        piece = std::move(*next);
        whole += piece.text;
    }
    return whole;
}

TEST(OutgoingAnswers, PiecesMakeTheAnswerAndItIsLetGoWithTheLast) {
    OutgoingAnswers answers(8);
    const std::string text = "{\"ok\":\"caf\u00e9 \U0001F600 \u20ac and more words\"}";
    EXPECT_EQ(taken_whole(answers, text), text);
    EXPECT_EQ(answers.going(), 0U);
}

TEST(OutgoingAnswers, AnswersGoingOutAtOnceKeepTheirOwnPieces) {
    OutgoingAnswers answers(4);
    AnswerPiece first = answers.start("aaaabbbbcccc");
    AnswerPiece second = answers.start("11112222");
    ASSERT_NE(first.answer, second.answer);
    EXPECT_EQ(answers.next(second.answer)->text, "2222");
    EXPECT_EQ(answers.next(first.answer)->text, "bbbb");
    EXPECT_EQ(answers.going(), 1U);
    // Asked again after its last piece, or by a name never given: nothing.
    EXPECT_FALSE(answers.next(second.answer).has_value());
    EXPECT_FALSE(answers.next(99).has_value());
    const AnswerPiece last = *answers.next(first.answer);
    EXPECT_EQ(last.text, "cccc");
    EXPECT_FALSE(last.more);
}

TEST(OutgoingAnswers, AClearedAnswerIsNoLongerGiven) {
    OutgoingAnswers answers(4);
    const AnswerPiece first = answers.start("aaaabbbb");
    answers.clear();
    EXPECT_FALSE(answers.next(first.answer).has_value());
}

}  // namespace
}  // namespace tolvane::shell
