#pragma once
// The accounts the service knows, in memory, optionally kept in a JSON data
// file: read when the service starts and rewritten (atomically) after each
// registration, so that an account survives a restart of the stand-in.
//
// The data file: {"accounts":[{"id":…,"email":…,"name":…,"password":
// {"salt":…,"sha256":…},"deletion":{"deleted_at":…,"purge_after":…}}]},
// "deletion" only for an account scheduled for deletion. E-mail addresses are
// compared exactly as typed.
//
// Threads: not safe; its owner serialises every call.

#include <boost/describe/class.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cloud/password_hash.hpp"
#include "infra/json/codec.hpp"
#include "infra/result.hpp"

namespace tolvane::standins::cloud {

struct PendingDeletion {
    std::string deleted_at;
    std::string purge_after;
};
BOOST_DESCRIBE_STRUCT(PendingDeletion, (), (deleted_at, purge_after))

struct Account {
    std::string id;
    std::string email;
    std::string name;
    StoredPassword password;
    std::optional<PendingDeletion> deletion;
};
BOOST_DESCRIBE_STRUCT(Account, (), (id, email, name, password, deletion))
constexpr auto json_record(std::type_identity<Account>) {
    return json::record({}, json::field("deletion", json::Flag::SkipIfAbsent));
}

struct AccountFile {
    std::vector<Account> accounts;
};
BOOST_DESCRIBE_STRUCT(AccountFile, (), (accounts))

class AccountBook {
public:
    // Errors: the IoError of reading an existing data file, or the JsonError of
    // a file that does not hold the accounts. A missing file is an empty book.
    static Result<AccountBook> open(std::optional<std::filesystem::path> data_file);

    std::optional<Account> find_by_email(std::string_view email) const;
    std::optional<Account> find_by_id(std::string_view id) const;

    // The caller has checked that the e-mail address is free. Errors: the
    // IoError of writing the data file; the book is then as it was.
    Result<void> add(Account account);

private:
    AccountBook(std::optional<std::filesystem::path> data_file, std::vector<Account> accounts);

    std::optional<std::filesystem::path> m_data_file;
    std::vector<Account> m_accounts;
};

}  // namespace tolvane::standins::cloud
