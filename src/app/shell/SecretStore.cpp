/*
 * Runs QtKeychain jobs under one service name, keyed by account. Each job deletes itself once it
 * finishes, and a read answers later through its callback.
 */
#include "SecretStore.h"

#include <qt6keychain/keychain.h>

namespace qinglan::app {
namespace {

const QString kService = QStringLiteral("qinglan");

} // namespace

void KeychainSecretStore::readPassword(const QString& account, std::function<void(const QString&)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(account);
    // The callback receives the stored text only when the job reports no error; any failure, a
    // missing entry included, gives an empty text.
    QObject::connect(job, &QKeychain::Job::finished, job, [job, done = std::move(done)](QKeychain::Job*) {
        done(job->error() == QKeychain::NoError ? job->textData() : QString());
    });
    job->start();
}

void KeychainSecretStore::writePassword(const QString& account, const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(account);
    job->setTextData(password);
    // Without a secret service the password is simply not remembered.
    job->setInsecureFallback(false);
    job->start();
}

void KeychainSecretStore::erasePassword(const QString& account)
{
    // Erasing reports no result to the caller.
    auto* job = new QKeychain::DeletePasswordJob(kService);
    job->setAutoDelete(true);
    job->setKey(account);
    job->start();
}

} // namespace qinglan::app
