#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace qinglan::app {

// Where the remembered password lives: the desktop's secret store, never a file of ours.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // Calls back with the stored password, or an empty text when there is none or no store.
    virtual void readPassword(const QString& account, std::function<void(const QString&)> done) = 0;
    virtual void writePassword(const QString& account, const QString& password) = 0;
    virtual void erasePassword(const QString& account) = 0;
};

// The desktop's secret service through QtKeychain. Without one, nothing is remembered.
class KeychainSecretStore : public SecretStore
{
public:
    void readPassword(const QString& account, std::function<void(const QString&)> done) override;
    void writePassword(const QString& account, const QString& password) override;
    void erasePassword(const QString& account) override;
};

// Kept in memory only: for tests, and for a session without a secret service.
class MemorySecretStore : public SecretStore
{
public:
    void readPassword(const QString& account, std::function<void(const QString&)> done) override
    {
        done(m_passwords.value(account));
    }
    void writePassword(const QString& account, const QString& password) override { m_passwords[account] = password; }
    void erasePassword(const QString& account) override { m_passwords.remove(account); }

private:
    QHash<QString, QString> m_passwords;
};

} // namespace qinglan::app
