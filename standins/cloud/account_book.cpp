/*
 * Loads the accounts once on opening, answers lookups from memory and writes the whole list back
 * after an addition. Without a data file nothing is read or written.
 */
#include "cloud/account_book.hpp"

#include <algorithm>

#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"

namespace tolvane::standins::cloud {

Result<AccountBook> AccountBook::open(std::optional<std::filesystem::path> data_file) {
    std::vector<Account> accounts;
    // Passing an error code selects the overload of exists() that reports failure without
    // throwing.
    std::error_code ignored;
    if (data_file && std::filesystem::exists(*data_file, ignored)) {
        std::string text = TRY(read_file_bytes(*data_file));
        accounts = TRY(json::from_text<AccountFile>(text)).accounts;
    }
    return AccountBook(std::move(data_file), std::move(accounts));
}

AccountBook::AccountBook(std::optional<std::filesystem::path> data_file,
                         std::vector<Account> accounts)
    : m_data_file(std::move(data_file)), m_accounts(std::move(accounts)) {}

// Returns a copy, so the caller's account stays valid when a later add() makes the vector
// reallocate.
std::optional<Account> AccountBook::find_by_email(std::string_view email) const {
    auto found = std::ranges::find(m_accounts, email, &Account::email);
    if (found == m_accounts.end()) return std::nullopt;
    return *found;
}

std::optional<Account> AccountBook::find_by_id(std::string_view id) const {
    auto found = std::ranges::find(m_accounts, id, &Account::id);
    if (found == m_accounts.end()) return std::nullopt;
    return *found;
}

// Appends first because the file is written from the full list. If writing fails, the new last
// entry is removed again, so memory does not hold an account the caller was told could not be
// saved.
Result<void> AccountBook::add(Account account) {
    m_accounts.push_back(std::move(account));
    if (!m_data_file) return {};
    auto written =
        write_file_atomically(*m_data_file, json::to_pretty_text(AccountFile{m_accounts}));
    if (!written) m_accounts.pop_back();
    return written;
}

}  // namespace tolvane::standins::cloud
