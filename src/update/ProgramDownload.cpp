/*
 * Fetches a program file and its signature on a worker thread and moves the file into place once
 * it has passed all checks. start() creates the thread that executes run(); the worker shares its
 * progress and the cancel wish through atomics, which a timer polls on the owner's thread.
 * m_outcome and m_detail are written by the worker and read after it has finished, when the result
 * is signalled.
 */
#include "update/ProgramDownload.h"
#include "update/ReleaseSignature.h"
#include "update/UpdateRules.h"

#include <QFile>
#include <QThread>
#include <QTimer>

#include <cstdio>

ProgramDownload::ProgramDownload(const QByteArray& publicKey, const HttpOptions& options, QObject* parent)
    : QObject(parent), m_publicKey(publicKey), m_options(options)
{
    m_poll = new QTimer(this);
    m_poll->setInterval(100);
    connect(m_poll, &QTimer::timeout, this, &ProgramDownload::poll);
}

ProgramDownload::~ProgramDownload()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool ProgramDownload::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool ProgramDownload::start(const QString& programUrl, const QString& updateFile)
{
    if (isRunning())
        return false;
    // A finished thread object is kept until the next start or the destructor.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    // Reset before the thread exists, so an earlier cancel() does not end the new download.
    m_cancel = false;
    m_permille = 0;
    Q_EMIT progress(0);
    m_thread = QThread::create([this, programUrl, updateFile] { run(programUrl, updateFile); });
    connect(m_thread, &QThread::finished, this, [this] {
        // Stopped first, so no polled value can follow the final 100.
        m_poll->stop();
        if (m_outcome == Ready)
            Q_EMIT progress(100);
        Q_EMIT finished(m_outcome, m_detail);
    });
    m_poll->start();
    m_thread->start();
    return true;
}

void ProgramDownload::poll()
{
    // Scales thousandths to 0 to 95: 500 gives 47 and 1000 gives 95. The rest is left for the
    // signature, the version check and the rename.
    Q_EMIT progress(m_permille.load() * 95 / 1000);
}

void ProgramDownload::run(const QString& programUrl, const QString& updateFile)
{
    const QString part = partialFile(updateFile);
    // Each failure goes through here: the partial file is removed and an existing update file
    // stays untouched.
    auto fail = [&](Outcome outcome, const QString& detail) {
        QFile::remove(part);
        m_outcome = outcome;
        m_detail = detail;
    };
    const HttpResult file = httpGetFile(
        programUrl, part, m_options, [this](int permille) { m_permille = permille; }, &m_cancel);
    if (!file.ok)
        return fail(m_cancel ? Cancelled : Failed, file.error);
    HttpOptions small = m_options;
    // At least ten seconds: the default 5000 becomes 10000, while a longer setting is kept.
    small.timeoutMs = qMax(small.timeoutMs, 10000);
    const HttpResult signature = httpGetText(programUrl + QStringLiteral(".sig"), small, 1024);
    if (!signature.ok)
        return fail(m_cancel ? Cancelled : Failed, signature.error);
    // Checked before the version is read, so the version comes from signed content.
    if (!ReleaseSignature::verifyFile(part, signature.body, m_publicKey))
        return fail(BadSignature, QStringLiteral("signature"));
    // Signed releases without a version mark are older than every program that reads it.
    const QString version = UpdateRules::releaseVersionOf(part);
    const std::optional<int> order = UpdateRules::compareVersions(version, m_runningVersion);
    // A version that cannot be compared is refused like an equal or older one.
    if (!order || *order <= 0)
        return fail(NotNewer, version.isEmpty() ? QStringLiteral("no release version") : version);
    // Set before the rename, so the file is already executable when it appears under its final
    // name.
    QFile::setPermissions(part, QFile::permissions(part) | QFile::ExeOwner | QFile::ExeUser | QFile::ReadOwner |
                                    QFile::ReadUser | QFile::WriteOwner | QFile::WriteUser);
    // rename(2) replaces an older update file in one step.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(updateFile).constData()) != 0)
        return fail(Failed, QStringLiteral("rename"));
    m_outcome = Ready;
    m_detail.clear();
}
