#pragma once
// Documents another program wrote in another encoding, and the bridge's answer
// to them: 422 not_utf8 with a sentence that names the encoding.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {

struct ForeignText {
    std::string bytes;
    std::string encoding;  // as the answer names it
};

inline const std::vector<ForeignText>& foreign_texts() {
    static const std::vector<ForeignText> texts = {
        {"caf\xE9.\n", "Latin-1"},
        {"a lone \x80 byte\n", "Latin-1"},
        {std::string("\xFF\xFEh\0i\0", 6), "UTF-16"},
    };
    return texts;
}

inline void expect_not_utf8_refusal(const testing::HttpReply& reply, const std::string& encoding) {
    EXPECT_EQ(reply.status, 422) << reply.body;
    const nlohmann::json body = nlohmann::json::parse(reply.body);
    EXPECT_EQ(body["error"], "not_utf8");
    EXPECT_EQ(body["message"], "The file is not UTF-8 text: it looks like " + encoding +
                                   ". Ask the user to save it as UTF-8 in the program "
                                   "that made it, then try again.");
    EXPECT_EQ(body["data"], nlohmann::json({{"encoding", encoding}}));
}

}  // namespace tolvane::mcp_socket
