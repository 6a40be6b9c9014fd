// A cloud still against the cloud stand-in: the picture of the prompt comes
// back, the token goes with it and is refreshed once after a 401, and every
// fault of the exchange ends in its own sentence.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"
#include "cloud/cloud_standin.hpp"
#include "cloud/prompt_picture.hpp"
#include "imagegen_cloud/generate_image.hpp"
#include "support/captured_log.hpp"
#include "support/lacking.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::cloud {
namespace {

using namespace std::chrono_literals;

const std::string GENERATE = "/v1/images/generate";
const std::string REFRESH = "/v1/auth/refresh";

class GenerateImage : public ::testing::Test {
public:
    void let_access_expire() { m_clock.advance(3600s); }
    void forget_tokens() { ASSERT_TRUE(auth::remove_stored_tokens(m_app.path()).has_value()); }
    void corrupt_tokens() {
        std::ofstream(m_app.path() / std::string(auth::TOKEN_FILE_NAME)) << "not a token file";
    }
    void reject_refresh() {
        faults().set("POST", REFRESH, {.status = 401, .body = R"({"error":{"message":"no"}})"});
    }
    standins::FaultScript& faults() { return m_cloud->faults(); }

protected:
    void SetUp() override {
        auth::set_auth_event_emitter([](const auth::AuthEvent&) -> TextResult<void> { return {}; });
        auto cloud = standins::cloud::start_cloud_standin({.clock = &m_clock});
        ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
        m_cloud = std::move(*cloud);
        m_state = std::make_unique<auth::AuthState>(auth::make_auth_config(m_cloud->url("")));
        auto user = auth::register_account(*m_state, "ann@example.org",
                                           auth::SecretText("pw-12345678"), "Ann", true, places());
        ASSERT_TRUE(user.has_value()) << user.error().message;
        m_cloud->request_log().clear();
    }
    void TearDown() override { auth::set_auth_event_emitter(nullptr); }

    auth::AccountPlaces places() const { return {m_app.path(), m_clock}; }
    KindedResult<std::string> generate(const CloudImageRequest& request,
                                       std::chrono::milliseconds limit = IMAGE_REQUEST_LIMIT) {
        return generate_image(*m_state, places(), request, limit);
    }
    std::vector<standins::LoggedRequest> requests_to(const std::string& path) const {
        std::vector<standins::LoggedRequest> found;
        for (auto& entry : m_cloud->request_log().entries()) {
            if (entry.path == path) found.push_back(entry);
        }
        return found;
    }
    std::size_t count_in_log(std::string_view text) const {
        const std::string log = m_log.text();
        std::size_t count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    std::string log_text() const { return m_log.text(); }

    ManualClock m_clock;
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<auth::AuthState> m_state;
    tolvane::testing::TempDir m_app;
    tolvane::testing::CapturedLog m_log{"off,cloud_imagegen=info"};
};

bool carries_token(const standins::LoggedRequest& request) {
    return std::ranges::any_of(request.headers,
                               [](const auto& header) { return header.first == "Authorization"; });
}

const CloudImageRequest SMALL{"two figures at dusk", "64x48", {"\x89PNG-a", "\x89PNG-bc"}, "p1"};

TEST_F(GenerateImage, AnswersThePictureOfThePromptAndLogsTheRequest) {
    auto picture = generate(SMALL);
    ASSERT_TRUE(picture.has_value()) << picture.error().message;
    EXPECT_EQ(*picture, standins::cloud::prompt_png(SMALL.prompt, 64, 48));
    ASSERT_EQ(requests_to(GENERATE).size(), 1u);
    EXPECT_TRUE(carries_token(requests_to(GENERATE)[0]));
    EXPECT_NE(log_text().find("[cloud_imagegen] sending image-gen request refs=2 "
                              "ref_byte_sizes=[6, 7] size=64x48 has_token=true timeout_s=240 "
                              "prompt=two figures at dusk"),
              std::string::npos)
        << log_text();
    EXPECT_NE(log_text().find("received image bytes size=" + std::to_string(picture->size())),
              std::string::npos);
}

TEST_F(GenerateImage, NoSizeAndNoReferencesAskForTheServiceDefault) {
    auto picture = generate({"x", std::nullopt, {}, std::nullopt});
    ASSERT_TRUE(picture.has_value()) << picture.error().message;
    EXPECT_EQ(*picture, standins::cloud::prompt_png("x", 1024, 1024));
    EXPECT_NE(log_text().find("refs=0 ref_byte_sizes=[] size=default"), std::string::npos)
        << log_text();
}

struct AuthCase {
    std::string name;
    std::function<void(GenerateImage&)> arrange;
    std::string error;  // empty: the picture comes back
    std::size_t attempts;
    std::size_t refreshes;
    bool first_carries_token;
};

class GenerateImageAuth : public GenerateImage, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(GenerateImageAuth, RefreshesOnceAfterA401ThatCarriedAToken) {
    const AuthCase& c = GetParam();
    c.arrange(*this);
    auto picture = generate(SMALL);
    if (c.error.empty()) {
        ASSERT_TRUE(picture.has_value()) << picture.error().message;
        EXPECT_EQ(*picture, standins::cloud::prompt_png(SMALL.prompt, 64, 48));
    } else {
        ASSERT_FALSE(picture.has_value());
        EXPECT_EQ(picture.error().message, c.error);
    }
    const auto sent = requests_to(GENERATE);
    ASSERT_EQ(sent.size(), c.attempts);
    EXPECT_EQ(carries_token(sent[0]), c.first_carries_token);
    EXPECT_EQ(requests_to(REFRESH).size(), c.refreshes);
    EXPECT_EQ(count_in_log("sending image-gen request"), 1u);
}

const std::string EXPIRED =
    R"(Cloud image generation failed (HTTP 401): {"error":{"message":"Invalid or expired access token"}})";

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateImageAuth,
    ::testing::Values(
        AuthCase{"expired_token_refreshed",
                 [](GenerateImage& fixture) { fixture.let_access_expire(); }, "", 2, 1, true},
        AuthCase{"signed_out_no_refresh", [](GenerateImage& fixture) { fixture.forget_tokens(); },
                 EXPIRED, 1, 0, false},
        AuthCase{"corrupt_token_file_is_no_token",
                 [](GenerateImage& fixture) { fixture.corrupt_tokens(); }, EXPIRED, 1, 0, false},
        AuthCase{"refresh_rejected_keeps_the_first_answer",
                 [](GenerateImage& fixture) {
                     fixture.let_access_expire();
                     fixture.reject_refresh();
                 },
                 EXPIRED, 1, 1, true},
        AuthCase{"second_401_is_not_refreshed_again",
                 [](GenerateImage& fixture) {
                     fixture.faults().set("POST", GENERATE,
                                          {.status = 401, .body = R"({"n":1})", .count = 1});
                     fixture.faults().queue("POST", GENERATE,
                                            {.status = 401, .body = R"({"n":2})", .count = 1});
                 },
                 // The refused token is refreshed though its stored expiry is ahead; the
                 // answer after the refresh is final.
                 R"(Cloud image generation failed (HTTP 401): {"n":2})", 2, 1, true}),
    [](const auto& case_info) { return case_info.param.name; });

struct FaultCase {
    std::string name;
    standins::Fault fault;
    std::string error;       // the error text's beginning
    bool unreached = false;  // the cloud service gave no answer at all
};

class GenerateImageFault : public GenerateImage, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(GenerateImageFault, EndsInItsOwnSentence) {
    faults().set("POST", GENERATE, GetParam().fault);
    auto picture = generate(SMALL, 1s);
    ASSERT_FALSE(picture.has_value());
    EXPECT_TRUE(picture.error().message.starts_with(GetParam().error)) << picture.error().message;
    if (GetParam().unreached) {
        EXPECT_TRUE(testing::lacks(picture.error(), "cloud_service"));
    } else {
        EXPECT_EQ(picture.error().kind, std::nullopt);
    }
}

const std::string PAGE = "<html><body>upstream broke</body></html>";

INSTANTIATE_TEST_SUITE_P(
    Cases, GenerateImageFault,
    ::testing::Values(
        FaultCase{"server_error_page",
                  {.status = 500, .body = PAGE, .headers = {{"Content-Type", "text/html"}}},
                  "Cloud image generation failed (HTTP 500): " + PAGE},
        FaultCase{
            "empty_success", {.status = 200, .body = ""}, "Failed to parse image-gen response: "},
        FaultCase{
            "no_content", {.status = 204, .body = ""}, "Failed to parse image-gen response: "},
        FaultCase{"not_base64",
                  {.status = 200, .body = R"({"image_b64":"@@@@"})"},
                  "Failed to decode image bytes: "},
        FaultCase{"never_answers",
                  {.break_answer = standins::BreakAnswer::NeverAnswer},
                  "Cloud image gen timed out after 1s",
                  true},
        FaultCase{"body_stalls",
                  {.break_answer = standins::BreakAnswer::StallBody},
                  "Failed to read image-gen response body: "},
        FaultCase{"body_cut_short",
                  {.break_answer = standins::BreakAnswer::TruncateBody},
                  "Failed to read image-gen response body: "},
        FaultCase{"connection_dropped",
                  {.break_answer = standins::BreakAnswer::DropConnection},
                  "Network error: ",
                  true}),
    [](const auto& case_info) { return case_info.param.name; });

TEST_F(GenerateImage, AFailedAnswerIsLoggedWhole) {
    faults().set("POST", GENERATE, {.status = 500, .body = PAGE});
    ASSERT_FALSE(generate(SMALL).has_value());
    EXPECT_NE(log_text().find("[ERROR] [cloud_imagegen] image-gen failed status=500 body=" + PAGE),
              std::string::npos)
        << log_text();
}

TEST(GenerateImageAddress, NoConfiguredAddressSendsNothing) {
    ManualClock clock;
    tolvane::testing::TempDir app;
    auth::AuthState state(auth::make_auth_config(std::nullopt));
    auto picture = generate_image(state, {app.path(), clock}, SMALL);
    ASSERT_FALSE(picture.has_value());
    EXPECT_EQ(picture.error().message, "Cloud service address is not configured");
}

}  // namespace
}  // namespace tolvane::imagegen::cloud
