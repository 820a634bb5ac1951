/*
 * Keeps accounts in one name-keyed map guarded by a single mutex, optionally mirrored to a text
 * file of hex-encoded lines. load fills the map from the file. registerAccount, changePassword and
 * setPassword change the map and then rewrite the whole file through saveLocked while still
 * holding the mutex. The costly key derivation in MakeEntry and Matches runs with the mutex
 * released. verify and changePassword therefore copy an entry out under the lock before checking a
 * password against it.
 */
#include "AccountStore.h"

#include "text/Utf8.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qinglan::planserver {
namespace {

// load accepts a file only when its first line equals this text exactly.
constexpr std::string_view kFileHeader = "qinglan-planserver accounts 1";
// A 16-byte random salt and a 32-byte derived key, stored as 32 and 64 hex characters.
constexpr std::size_t kSaltBytes = 16;
constexpr int kHashBytes = 32;
// The limit counts code points through CodePointCount, not bytes, so a name of 32 CJK characters
// passes although it is 96 UTF-8 bytes.
constexpr std::size_t kMaxLength = 32;

std::string ToHex(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toStdString();
}

std::string FromHex(std::string_view hex)
{
    return QByteArray::fromHex(QByteArray(hex.data(), static_cast<qsizetype>(hex.size()))).toStdString();
}

std::string Derive(std::string_view password, const std::string& salt, int iterations)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, QByteArray(password.data(), static_cast<qsizetype>(password.size())),
        QByteArray(salt.data(), static_cast<qsizetype>(salt.size())), iterations, kHashBytes);
    return key.toStdString();
}

// Only bytes below 0x20 and DEL count, so the lead and continuation bytes of multi-byte UTF-8
// characters (0x80 and up) pass.
bool HasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

} // namespace

AccountStore::AccountStore(std::string path) : m_path(std::move(path)) {}

bool AccountStore::IsAcceptableName(std::string_view name)
{
    // The desktop program refuses quotes and blanks itself; characters that would break the list
    // and reply formats (fields split at "|" and ",") are refused here too.
    if (name.empty() || CodePointCount(name) > kMaxLength || HasControlCharacter(name))
        return false;
    return name.find_first_of("'\" |,<>&\\%") == std::string_view::npos;
}

bool AccountStore::IsAcceptablePassword(std::string_view password)
{
    // Unlike names, passwords may hold spaces, "|" and ","; only the single quote is refused
    // beyond the length and control checks.
    return !password.empty() && CodePointCount(password) <= kMaxLength && !HasControlCharacter(password) &&
           password.find('\'') == std::string_view::npos;
}

AccountStore::Entry AccountStore::MakeEntry(std::string_view password)
{
    Entry entry;
    entry.salt.resize(kSaltBytes);
    // bounded(256) yields 0 to 255, so every salt byte value is possible.
    for (char& byte : entry.salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    entry.hash = Derive(password, entry.salt, entry.iterations);
    return entry;
}

bool AccountStore::Matches(const Entry& entry, std::string_view password)
{
    const std::string hash = Derive(password, entry.salt, entry.iterations);
    if (hash.size() != entry.hash.size())
        return false;
    // Every byte is XORed and ORed in, with no early exit, so the result is zero only when all
    // bytes match and the loop's length does not depend on where the hashes first differ.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(hash[i] ^ entry.hash[i]);
    return difference == 0;
}

Result<bool> AccountStore::load()
{
    std::lock_guard lock(m_mutex);
    // An empty path or an absent file succeeds and leaves the map as it is.
    if (m_path.empty() || !std::filesystem::exists(m_path))
        return true;
    std::ifstream in(m_path);
    std::string line;
    // An empty file fails here too, since getline finds no first line.
    if (!std::getline(in, line) || line != kFileHeader)
        return Error{"not an accounts file: " + m_path};
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, salt, hash;
        Entry entry;
        // Each record is four whitespace-separated fields; a blank line or a non-positive
        // iteration count rejects the whole file.
        if (!(fields >> name >> salt >> entry.iterations >> hash) || entry.iterations <= 0)
            return Error{"damaged accounts file: " + m_path};
        entry.salt = FromHex(salt);
        entry.hash = FromHex(hash);
        // The map is not cleared first, and lines read before a damaged one stay inserted; a
        // repeated name keeps its last line.
        m_accounts.insert_or_assign(FromHex(name), std::move(entry));
    }
    return true;
}

Result<bool> AccountStore::saveLocked() const
{
    if (m_path.empty())
        return true;
    // Written beside the file and renamed over it, so a crash never leaves half a file. Names are
    // hex-encoded: whatever a user registers, a line stays one record.
    const std::string temporary = m_path + ".tmp";
    {
        // The temporary file sits at the target path plus ".tmp", so rename stays within one
        // directory.
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return Error{"cannot write " + temporary};
        // With perm_options::replace the file ends up readable and writable by its owner alone,
        // before any hash is written into it.
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
        out << kFileHeader << '\n';
        for (const auto& [name, entry] : m_accounts)
            out << ToHex(name) << ' ' << ToHex(entry.salt) << ' ' << entry.iterations << ' '
                << ToHex(entry.hash) << '\n';
        // The stream is closed at the end of this block, before the rename below.
        if (!out.flush())
            return Error{"cannot write " + temporary};
    }
    std::error_code error;
    std::filesystem::rename(temporary, m_path, error);
    if (error)
        return Error{"cannot replace " + m_path + ": " + error.message()};
    return true;
}

bool AccountStore::contains(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    return m_accounts.find(name) != m_accounts.end();
}

bool AccountStore::verify(std::string_view name, std::string_view password) const
{
    Entry entry;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_accounts.find(name);
        if (found == m_accounts.end())
            return false;
        // Copied so that the derivation in Matches runs after the lock is released.
        entry = found->second;
    }
    return Matches(entry, password);
}

AccountStore::Registration AccountStore::registerAccount(std::string_view name, std::string_view password)
{
    // Validation and derivation happen before taking the lock, so a refused or slow registration
    // never holds up other callers.
    if (!IsAcceptableName(name) || !IsAcceptablePassword(password))
        return Registration::Refused;
    Entry entry = MakeEntry(password);
    std::lock_guard lock(m_mutex);
    if (m_accounts.find(name) != m_accounts.end())
        return Registration::NameTaken;
    m_accounts.emplace(std::string(name), std::move(entry));
    saveLocked();
    return Registration::Created;
}

AccountStore::PasswordChange AccountStore::changePassword(std::string_view name, std::string_view oldPassword,
                                                          std::string_view newPassword)
{
    Entry current;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_accounts.find(name);
        if (found == m_accounts.end())
            return PasswordChange::NoSuchUser;
        current = found->second;
    }
    if (!Matches(current, oldPassword))
        return PasswordChange::WrongPassword;
    if (!IsAcceptablePassword(newPassword))
        return PasswordChange::Refused;
    Entry fresh = MakeEntry(newPassword);
    std::lock_guard lock(m_mutex);
    // Looked up again rather than reusing the earlier iterator, because the lock was released
    // while the old password was checked.
    const auto found = m_accounts.find(name);
    if (found == m_accounts.end())
        return PasswordChange::NoSuchUser;
    found->second = std::move(fresh);
    saveLocked();
    return PasswordChange::Changed;
}

Result<bool> AccountStore::setPassword(std::string_view name, std::string_view password)
{
    if (!IsAcceptableName(name) || !IsAcceptablePassword(password))
        return Error{"unacceptable account name or password for " + std::string(name)};
    Entry entry = MakeEntry(password);
    std::lock_guard lock(m_mutex);
    // Unlike registerAccount, an existing name is overwritten here instead of refused.
    m_accounts.insert_or_assign(std::string(name), std::move(entry));
    // Only this method hands the save's result back to its caller.
    return saveLocked();
}

} // namespace qinglan::planserver
