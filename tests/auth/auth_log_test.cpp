// The account log: the level words and the masking of e-mail addresses.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auth/auth_log.hpp"
#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"

namespace tolvane::auth {
namespace {

struct MaskCase {
    std::string email;
    std::string masked;
};

class MaskEmail : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskEmail, HidesTheLocalPart) {
    EXPECT_EQ(mask_email(GetParam().email), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(Addresses, MaskEmail,
                         ::testing::Values(MaskCase{"ada@example.com", "***@example.com"},
                                           MaskCase{"no-at-sign", "***"}, MaskCase{"", "***"},
                                           MaskCase{"@example.com", "***@example.com"},
                                           MaskCase{"a@b@c", "***@b@c"}));

struct LevelCase {
    std::string word;
    std::string shown;
};

class AuthLogLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(AuthLogLevel, SelectsTheLevelByItsExactWord) {
    tolvane::testing::CapturedStream out;
    auto pipeline = std::make_shared<log::LogPipeline>(
        log::LogFilter::parse("off,auth=debug").filter, system_clock());
    pipeline->add_console(out.get(), log::Colour::Off);
    log::install_pipeline(std::move(pipeline));
    auth_log(GetParam().word, "LOGIN_ATTEMPT", "login attempt",
             log::Field("email", mask_email("ada@example.com")));
    log::install_pipeline(nullptr);
    EXPECT_NE(out.text().find("[" + GetParam().shown +
                              "] [auth] login attempt event=LOGIN_ATTEMPT email=***@example.com"),
              std::string::npos)
        << out.text();
}

INSTANTIATE_TEST_SUITE_P(Words, AuthLogLevel,
                         ::testing::Values(LevelCase{"ERROR", "ERROR"}, LevelCase{"WARN", "WARN"},
                                           LevelCase{"DEBUG", "DEBUG"}, LevelCase{"INFO", "INFO"},
                                           LevelCase{"warn", "INFO"}, LevelCase{"", "INFO"}),
                         [](const auto& param_info) {
                             return "word_" + std::to_string(param_info.index);
                         });

}  // namespace
}  // namespace tolvane::auth
