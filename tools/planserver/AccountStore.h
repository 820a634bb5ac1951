#pragma once

#include "model/Result.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qinglan::planserver {

// The service's user accounts. Passwords are kept only as salted PBKDF2-SHA256 hashes, in memory
// and in the optional accounts file; they are never written or logged in clear.
class AccountStore
{
public:
    enum class Registration
    {
        Created,
        NameTaken,
        Refused
    };
    enum class PasswordChange
    {
        Changed,
        NoSuchUser,
        WrongPassword,
        Refused
    };

    // With an empty path nothing is kept beyond the process.
    explicit AccountStore(std::string path = {});

    // Reads the accounts file when there is one; a missing file is an empty store.
    Result<bool> load();

    bool contains(std::string_view name) const;
    bool verify(std::string_view name, std::string_view password) const;
    Registration registerAccount(std::string_view name, std::string_view password);
    PasswordChange changePassword(std::string_view name, std::string_view oldPassword,
                                  std::string_view newPassword);
    // Creates the account or resets its password (the demo account).
    Result<bool> setPassword(std::string_view name, std::string_view password);

    static bool IsAcceptableName(std::string_view name);
    static bool IsAcceptablePassword(std::string_view password);

    static constexpr int kIterations = 10000;

private:
    struct Entry
    {
        std::string salt;
        int iterations = kIterations;
        std::string hash;
    };

    static Entry MakeEntry(std::string_view password);
    static bool Matches(const Entry& entry, std::string_view password);
    Result<bool> saveLocked() const;

    std::string m_path;
    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_accounts;
};

} // namespace qinglan::planserver
