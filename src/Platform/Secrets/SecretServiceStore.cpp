#include "Platform/Secrets/SecretServiceStore.h"

#include <QByteArray>

#include <qt6keychain/keychain.h>

#include "VintrelLive/OneShotGate.h"

namespace vintrel {

namespace {

// Sets up a job the same way for all three operations and waits for its end.
// The job deletes itself once finished.
template <class JobType>
QCoro::Task<JobType*> runKeychainJob(JobType* job, const std::string& account) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(account));
    OneShotGate<bool> finished;
    QObject::connect(job, &QKeychain::Job::finished, job, [finished](QKeychain::Job*) { finished.open(true); });
    job->start();
    co_await finished;
    co_return job;
}

[[noreturn]] void failWith(const QKeychain::Job& job) {
    throw SecretStoreError(static_cast<int>(job.error()), "The secret store failed: " + job.errorString().toStdString());
}

}  // namespace

QCoro::Task<std::optional<crypto::SecretBytes>> SecretServiceStore::read(std::string service, std::string account) {
    auto* job = co_await runKeychainJob(new QKeychain::ReadPasswordJob(QString::fromStdString(service)), account);
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) failWith(*job);
    QByteArray data = job->binaryData();
    crypto::SecretBytes secret(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                         static_cast<std::size_t>(data.size())));
    data.fill('\0');
    co_return secret;
}

QCoro::Task<> SecretServiceStore::write(std::string service, std::string account, crypto::SecretBytes data) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service));
    QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    job->setBinaryData(bytes);
    bytes.fill('\0');
    co_await runKeychainJob(job, account);
    if (job->error() != QKeychain::NoError) failWith(*job);
}

QCoro::Task<> SecretServiceStore::remove(std::string service, std::string account) {
    auto* job = co_await runKeychainJob(new QKeychain::DeletePasswordJob(QString::fromStdString(service)), account);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) failWith(*job);
}

}  // namespace vintrel
