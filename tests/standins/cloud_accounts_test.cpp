// The cloud stand-in's account routes, driven over loopback by the project's
// HTTP client, with the service's clock in the test's hand.

#include <gtest/gtest.h>

#include "cloud/cloud_standin.hpp"
#include "cloud_client.hpp"
#include "infra/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::standins::cloud {
namespace {

using namespace std::chrono_literals;
using testing::CloudClient;
using testing::error_message;

constexpr TokenLifetimes LIFETIMES{.access = 600s, .refresh = 3600s};

class CloudAccounts : public ::testing::Test {
protected:
    std::unique_ptr<StandinServer> start(std::optional<std::filesystem::path> data_file = {}) {
        auto server = start_cloud_standin(
            {.data_file = std::move(data_file), .lifetimes = LIFETIMES, .clock = &m_clock});
        EXPECT_TRUE(server.has_value()) << (server ? "" : server.error().display());
        return std::move(server).value_or(nullptr);
    }

    ManualClock m_clock;
    std::unique_ptr<StandinServer> m_server = start();
    CloudClient m_cloud{*m_server};
};

TEST_F(CloudAccounts, AccountLivesThroughRegisterLoginMeRefreshAndLogout) {
    auto registered = m_cloud.signup("ann@example.org", "secret-1", "Ann");
    EXPECT_EQ(registered["user"]["email"], "ann@example.org");
    EXPECT_EQ(registered["user"]["name"], "Ann");
    EXPECT_EQ(registered["expiresIn"], 600);
    EXPECT_EQ(registered["expiresAt"], 1'700'000'600);

    auto signed_in = m_cloud.login("ann@example.org", "secret-1");
    EXPECT_EQ(signed_in["user"]["id"], registered["user"]["id"]);
    EXPECT_NE(signed_in["accessToken"], registered["accessToken"]);

    auto me = m_cloud.get_bearer("/v1/auth/me", signed_in["accessToken"].get<std::string>());
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(nlohmann::json::parse(me.body)["user"], signed_in["user"]);

    m_clock.advance(100s);
    auto first_refresh = signed_in["refreshToken"].get<std::string>();
    auto refreshed = m_cloud.post("/v1/auth/refresh", {{"refreshToken", first_refresh}});
    ASSERT_EQ(refreshed.status, 200);
    auto pair = nlohmann::json::parse(refreshed.body);
    EXPECT_EQ(pair["expiresAt"], 1'700'000'700);
    EXPECT_NE(pair["refreshToken"], first_refresh);

    // The access token the refresh replaced is done with.
    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", signed_in["accessToken"].get<std::string>()).status,
              401);

    auto reused = m_cloud.post("/v1/auth/refresh", {{"refreshToken", first_refresh}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(error_message(reused), "Refresh token already used");

    // Sign-out ends the other session, opened by the registration.
    auto token = registered["accessToken"].get<std::string>();
    EXPECT_EQ(m_cloud.post_bearer("/v1/auth/logout", token).status, 204);
    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", token).status, 401);
    EXPECT_EQ(m_cloud.post_bearer("/v1/auth/logout", token).status, 401);
    auto after_logout =
        m_cloud.post("/v1/auth/refresh", {{"refreshToken", registered["refreshToken"]}});
    EXPECT_EQ(error_message(after_logout), "Invalid refresh token");
}

TEST_F(CloudAccounts, ReusedRefreshTokenEndsTheSessionItBelongedTo) {
    auto first = m_cloud.signup("ann@example.org", "secret-1");
    auto second = nlohmann::json::parse(
        m_cloud.post("/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}}).body);

    EXPECT_EQ(m_cloud.post("/v1/auth/refresh", {{"refreshToken", first["refreshToken"]}}).status,
              401);

    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", second["accessToken"].get<std::string>()).status,
              401);
    auto newest = m_cloud.post("/v1/auth/refresh", {{"refreshToken", second["refreshToken"]}});
    EXPECT_EQ(error_message(newest), "Invalid refresh token");
}

TEST_F(CloudAccounts, AccessTokenExpiresAtItsExpirySecond) {
    auto pair = m_cloud.signup("ann@example.org", "secret-1");
    auto access = pair["accessToken"].get<std::string>();

    m_clock.advance(599s);
    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", access).status, 200);
    m_clock.advance(1s);
    auto expired = m_cloud.get_bearer("/v1/auth/me", access);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(error_message(expired), "Invalid or expired access token");
    EXPECT_EQ(m_cloud.post_bearer("/v1/auth/logout", access).status, 401);

    // The refresh token outlives it and brings a working one.
    auto refreshed = m_cloud.post("/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200);
    auto fresh = nlohmann::json::parse(refreshed.body)["accessToken"].get<std::string>();
    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", fresh).status, 200);
}

TEST_F(CloudAccounts, ExpiredRefreshTokenIsRefused) {
    auto pair = m_cloud.signup("ann@example.org", "secret-1");
    m_clock.advance(3600s);
    auto refused = m_cloud.post("/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(error_message(refused), "Refresh token expired");
}

TEST_F(CloudAccounts, UnnamedAccountAnswersWithoutAName) {
    auto pair = m_cloud.signup("bo@example.org", "secret-1", "");
    EXPECT_TRUE(pair["user"]["name"].is_null());
    EXPECT_TRUE(pair["deletion"].is_null());
}

struct Refusal {
    std::string name;
    std::string path;
    nlohmann::json body;
    int status;
    std::string message;

    friend void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }
};

class CloudRefusals : public CloudAccounts, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CloudRefusals, AnswerWithStatusAndMessage) {
    m_cloud.signup("ann@example.org", "secret-1");
    auto answer = m_cloud.post(GetParam().path, GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status);
    EXPECT_EQ(error_message(answer), GetParam().message);
}

nlohmann::json signup_body(bool accepted, std::string email, std::string password) {
    return {{"agreements_accepted", accepted},
            {"email", email},
            {"name", "Ann"},
            {"password", password}};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CloudRefusals,
    ::testing::Values(
        Refusal{"WrongPassword",
                "/v1/auth/login",
                {{"email", "ann@example.org"}, {"password", "secret-2"}},
                401,
                "Invalid login credentials"},
        Refusal{"UnknownEmail",
                "/v1/auth/login",
                {{"email", "bo@example.org"}, {"password", "secret-1"}},
                401,
                "Invalid login credentials"},
        Refusal{"EmailInOtherCase",
                "/v1/auth/login",
                {{"email", "Ann@example.org"}, {"password", "secret-1"}},
                401,
                "Invalid login credentials"},
        Refusal{"LoginWithoutPassword",
                "/v1/auth/login",
                {{"email", "ann@example.org"}},
                400,
                "Invalid request body"},
        Refusal{"DuplicateRegistration", "/v1/auth/signup",
                signup_body(true, "ann@example.org", "other-pw"), 409,
                "An account with this email already exists"},
        Refusal{"AgreementsNotAccepted", "/v1/auth/signup",
                signup_body(false, "bo@example.org", "secret-1"), 400,
                "The agreements must be accepted"},
        Refusal{"AddressWithoutAt", "/v1/auth/signup", signup_body(true, "bo", "secret-1"), 400,
                "Invalid email address"},
        Refusal{"EmptyPassword", "/v1/auth/signup", signup_body(true, "bo@example.org", ""), 400,
                "Password is required"},
        Refusal{"AgreementsAsText",
                "/v1/auth/signup",
                {{"agreements_accepted", "true"}, {"email", "bo@example.org"}, {"password", "x"}},
                400,
                "Invalid request body"},
        Refusal{"UnknownRefreshToken",
                "/v1/auth/refresh",
                {{"refreshToken", "rt_nothing"}},
                401,
                "Invalid refresh token"},
        Refusal{"RefreshInSnakeCase",
                "/v1/auth/refresh",
                {{"refresh_token", "rt_nothing"}},
                400,
                "Invalid request body"},
        Refusal{"UnknownPath", "/v1/auth/delete", nlohmann::json::object(), 404, "Not found"},
        Refusal{"CurrentUserByPost", "/v1/auth/me", nlohmann::json::object(), 405,
                "Method not allowed"}),
    [](const auto& test_case) { return test_case.param.name; });

struct BearerCase {
    std::string name;
    std::string header;

    friend void PrintTo(const BearerCase& bearer, std::ostream* out) { *out << bearer.name; }
};

class CloudBearer : public CloudAccounts, public ::testing::WithParamInterface<BearerCase> {};

TEST_P(CloudBearer, RefusesCurrentUserAndSignOut) {
    auto pair = m_cloud.signup("ann@example.org", "secret-1");
    std::string header = GetParam().header;
    if (auto at = header.find("{token}"); at != std::string::npos) {
        header.replace(at, 7, pair["accessToken"].get<std::string>());
    }
    http::HttpClient client;
    for (auto method : {http::Method::Get, http::Method::Post}) {
        std::string path = method == http::Method::Get ? "/v1/auth/me" : "/v1/auth/logout";
        http::Request request{.method = method, .url = m_server->url(path)};
        if (!header.empty()) request.headers.push_back({"Authorization", header});
        auto answer = client.send(request);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 401) << path;
        EXPECT_EQ(error_message(*answer), "Invalid or expired access token");
    }
    // None of the refused sign-outs ended the session.
    EXPECT_EQ(m_cloud.get_bearer("/v1/auth/me", pair["accessToken"].get<std::string>()).status,
              200);
}

INSTANTIATE_TEST_SUITE_P(Table, CloudBearer,
                         ::testing::Values(BearerCase{"Missing", ""},
                                           BearerCase{"OtherScheme", "Basic {token}"},
                                           BearerCase{"LowerCaseScheme", "bearer {token}"},
                                           BearerCase{"RefreshTokenAsBearer", "Bearer rt_x"},
                                           BearerCase{"Unknown", "Bearer at_unknown"}),
                         [](const auto& test_case) { return test_case.param.name; });

// Two accounts, the second scheduled for deletion; passwords "secret-1" and "secret-2".
constexpr std::string_view PENDING_DELETION_FILE = R"({"accounts":[
 {"id":"u-1","email":"ann@example.org","name":"Ann",
  "password":{"salt":"c2FsdC1vZi1hbm4tMTIzNA==","sha256":"HATJEFMOka30id495Wto4HhgIS4vnyYEtloetZxedp0="}},
 {"id":"u-2","email":"bo@example.org","name":"Bo",
  "password":{"salt":"c2FsdC1vZi1iby0xMjM0NQ==","sha256":"vp8SPYen9I1xmRx6fwwUvfXZfzTCoppuFP8hHnEPg+0="},
  "deletion":{"deleted_at":"2024-05-01T10:00:00Z","purge_after":"2024-05-31T10:00:00Z"}}]})";

TEST_F(CloudAccounts, DataFileAccountsSignInAndShowPendingDeletion) {
    testing::TempDir folder;
    testing::write_file(folder / "accounts.json", PENDING_DELETION_FILE);
    auto server = start(folder / "accounts.json");
    CloudClient cloud{*server};

    auto ann = cloud.login("ann@example.org", "secret-1");
    EXPECT_EQ(ann["user"]["id"], "u-1");
    EXPECT_TRUE(ann["deletion"].is_null());

    auto bo = cloud.login("bo@example.org", "secret-2");
    EXPECT_EQ(bo["deletion"], (nlohmann::json{{"pending", true},
                                              {"deletedAt", "2024-05-01T10:00:00Z"},
                                              {"purgeAfter", "2024-05-31T10:00:00Z"}}));
    auto me = cloud.get_bearer("/v1/auth/me", bo["accessToken"].get<std::string>());
    EXPECT_EQ(nlohmann::json::parse(me.body)["deletion"],
              (nlohmann::json{{"pending", true}, {"purge_after", "2024-05-31T10:00:00Z"}}));
    EXPECT_EQ(cloud.post("/v1/auth/login", {{"email", "bo@example.org"}, {"password", "secret-1"}})
                  .status,
              401);
}

TEST_F(CloudAccounts, RegisteredAccountSurvivesARestartWithoutItsPasswordInTheFile) {
    testing::TempDir folder;
    auto data_file = folder / "accounts.json";
    {
        auto server = start(data_file);
        CloudClient{*server}.signup("ann@example.org", "clear-password");
    }
    auto text = read_file_bytes(data_file).value_or("");
    EXPECT_NE(text.find("ann@example.org"), std::string::npos);
    EXPECT_EQ(text.find("clear-password"), std::string::npos);

    auto server = start(data_file);
    CloudClient cloud{*server};
    EXPECT_EQ(cloud.login("ann@example.org", "clear-password")["user"]["email"], "ann@example.org");
    EXPECT_EQ(cloud.post("/v1/auth/signup", signup_body(true, "ann@example.org", "x")).status, 409);
}

// A user stays signed in when the stand-in starts again, as with the real
// service: the sessions are kept beside the accounts, by their tokens' digests.
TEST_F(CloudAccounts, SessionsSurviveARestartWithoutTheirTokensInTheFile) {
    testing::TempDir folder;
    auto data_file = folder / "cloud.json";
    nlohmann::json kept;
    nlohmann::json signed_out;
    {
        auto server = start(data_file);
        CloudClient cloud{*server};
        kept = cloud.signup("ann@example.org", "secret-1");
        signed_out = cloud.login("ann@example.org", "secret-1");
        EXPECT_EQ(cloud.post_bearer("/v1/auth/logout", signed_out["accessToken"].get<std::string>())
                      .status,
                  204);
    }
    auto text = read_file_bytes(folder / "cloud.sessions.json").value_or("");
    EXPECT_FALSE(text.empty());
    for (const auto& pair : {kept, signed_out}) {
        for (const char* token : {"accessToken", "refreshToken"}) {
            EXPECT_EQ(text.find(pair[token].get<std::string>()), std::string::npos) << token;
        }
    }

    auto server = start(data_file);
    CloudClient cloud{*server};
    auto me = cloud.get_bearer("/v1/auth/me", kept["accessToken"].get<std::string>());
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(nlohmann::json::parse(me.body)["user"]["email"], "ann@example.org");
    EXPECT_EQ(cloud.get_bearer("/v1/auth/me", signed_out["accessToken"].get<std::string>()).status,
              401);
    auto refreshed = cloud.post("/v1/auth/refresh", {{"refreshToken", kept["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200);
    // A refresh token traded before the restart is still known as traded.
    m_clock.advance(1s);
    EXPECT_EQ(
        error_message(cloud.post("/v1/auth/refresh", {{"refreshToken", kept["refreshToken"]}})),
        "Refresh token already used");
}

TEST(CloudStandinStart, RefusesAnUnreadableDataFile) {
    testing::TempDir folder;
    testing::write_file(folder / "accounts.json", R"({"accounts":[{"id":"u-1"}]})");
    auto server = start_cloud_standin({.data_file = folder / "accounts.json"});
    ASSERT_FALSE(server.has_value());
    EXPECT_NE(server.error().display().find("missing field `email`"), std::string::npos)
        << server.error().display();
}

TEST_F(CloudAccounts, RequestLogHoldsNoPasswordOrTokenValue) {
    auto pair = m_cloud.signup("ann@example.org", "pw-in-body");
    m_cloud.login("ann@example.org", "pw-in-body");
    m_cloud.post("/v1/auth/refresh", {{"refreshToken", pair["refreshToken"]}});
    m_cloud.get_bearer("/v1/auth/me", pair["accessToken"].get<std::string>());

    auto entries = m_server->request_log().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].method, "GET");
    EXPECT_EQ(entries[3].path, "/v1/auth/me");
    EXPECT_GT(entries[0].body_size, 0u);
    bool authorization_seen = false;
    for (const auto& entry : entries) {
        for (const auto& [name, value] : entry.headers) {
            for (std::string_view secret : {std::string_view("pw-in-body"), std::string_view("at_"),
                                            std::string_view("rt_")}) {
                EXPECT_EQ(value.find(secret), std::string::npos) << name << ": " << value;
            }
            if (name == "Authorization") {
                authorization_seen = true;
                EXPECT_EQ(value, HIDDEN_HEADER_VALUE);
            }
        }
    }
    EXPECT_TRUE(authorization_seen);
}

}  // namespace
}  // namespace tolvane::standins::cloud
