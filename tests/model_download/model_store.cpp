#include "model_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "auth/sign_in.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/crypto/digest.hpp"
#include "model_download/destination.hpp"

namespace tolvane::model_download::testing {

using tolvane::testing::write_file;

ModelStore::ModelStore()
    : m_own_app(std::make_unique<tolvane::testing::TempDir>()), m_app(m_own_app->path()) {
    start();
}

ModelStore::ModelStore(std::filesystem::path app_dir) : m_app(std::move(app_dir)) {
    start();
}

void ModelStore::start() {
    auto cloud = standins::cloud::start_cloud_standin(
        {.files_dir = m_files.path(), .clock = &m_clock, .delay_timer = m_timer});
    EXPECT_TRUE(cloud.has_value()) << cloud.error().display();
    m_cloud = std::move(*cloud);
    m_state = std::make_shared<auth::AuthState>(auth::make_auth_config(m_cloud->url("")));
    auto user = auth::register_account(*m_state, "ann@example.org", auth::SecretText("pw-12345678"),
                                       "Ann", true, {m_app, m_clock});
    EXPECT_TRUE(user.has_value()) << user.error().message;
    std::filesystem::create_directories(ckpt_dir(m_app));
    // Without this the sign-up's own requests would stay in the log, and a test that expects it
    // empty would fail.
    m_cloud->request_log().clear();
}

ModelStore::~ModelStore() {
    m_cloud->stop();
}

void ModelStore::put(std::string_view model, std::string_view path, std::string_view bytes,
                     std::optional<std::string_view> sha256) {
    std::filesystem::path file = m_files.path() / model / path;
    write_file(file, bytes);
    // The digest goes into a file beside the model, such as onnx/model.onnx.sha256; a later put
    // without one leaves an earlier digest file in place.
    if (sha256) write_file(file.string() + ".sha256", *sha256);
}

DownloadContext ModelStore::context() {
    return {*m_state, {m_app, m_clock}, std::chrono::seconds(1)};
}

std::filesystem::path ModelStore::ckpt(std::string_view relative) const {
    return ckpt_dir(m_app) / relative;
}

std::size_t ModelStore::requests(std::string_view method, std::string_view prefix) const {
    auto entries = m_cloud->request_log().entries();
    return std::ranges::count_if(entries, [&](const standins::LoggedRequest& entry) {
        return entry.method == method && entry.path.starts_with(prefix);
    });
}

bool ModelStore::any_authorization(std::string_view prefix) const {
    auto entries = m_cloud->request_log().entries();
    return std::ranges::any_of(entries, [&](const standins::LoggedRequest& entry) {
        return entry.path.starts_with(prefix) &&
               std::ranges::any_of(entry.headers, [](const auto& header) {
                   return header.first == "Authorization";
               });
    });
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Inside a block of 4096 bytes the values repeat every 251, and the second term moves each
    // block on by one: byte 4096 is (28672 + 1) % 251 = 59 where the first term alone gives 58.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) % 251);
    return bytes;
}

std::string sha256_hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : crypto::sha256(bytes)) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 0x0F];
    }
    return out;
}

}  // namespace tolvane::model_download::testing
