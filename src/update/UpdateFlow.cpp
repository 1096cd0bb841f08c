/*
 * Drives one update check at a time, from the schedule to its result. A run sets m_busy, reads the
 * settings, lets VersionCheck ask on its worker thread and goes on in onAnswer(); a new version
 * leads to a question and then to the page signal or a ProgramDownload. Each accepted run has to
 * end in finish(), since a path that returned without it would leave m_busy set and later runs
 * refused. The addresses are members because the steps after the query still need them.
 */
#include "update/UpdateFlow.h"
#include "base/UserDialogs.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "update/ReleaseSignature.h"
#include "update/UpdateRules.h"
#include "update/UpdateSettings.h"
#include "update/VersionCheck.h"

#include <QFile>
#include <QFileInfo>

UpdateFlow::UpdateFlow(const UpdateEnvironment& environment, QObject* parent)
    : QObject(parent), m_env(environment), m_publicKey(ReleaseSignature::builtInPublicKey())
{
}

UpdateFlow::~UpdateFlow() = default;

QString UpdateFlow::systemPackagesText()
{
    return kom(QStringLiteral("Ten program został zainstalowany z pakietu systemu.\r\n"
                              "Nowe wersje przychodzą razem z aktualizacjami pakietów systemu."));
}

void UpdateFlow::finish()
{
    // Cleared before the signal, so a slot that starts another run from done() is not turned away.
    m_busy = false;
    Q_EMIT done();
}

bool UpdateFlow::prepareSchedule(int* nextDay)
{
    UpdateSettings settings;
    if (!settings.load(m_env.settingsFile))
        return false;
    m_address = settings.address;
    m_programUrl = settings.programUrl;
    *nextDay = settings.nextCheckDay;
    // Day 0 means no schedule yet, so the first check is put off: on day 45000 this stores 45004,
    // and as runAutomatic() asks only once the stored day has passed, the first automatic query
    // comes on day 45005.
    if (*nextDay == 0) {
        *nextDay = UpdateRules::dayNumber(today()) + 4;
        if (!UpdateSettings::writeNextCheckDay(m_env.settingsFile, *nextDay))
            return false;
    }
    return true;
}

void UpdateFlow::runAutomatic()
{
    if (m_busy)
        return;
    m_busy = true;
    // Packages of the system bring new versions; there is nothing to offer here.
    if (!m_env.portable && UpdateRules::isSystemInstall(m_env.programFile))
        return finish();
    int nextDay = 0;
    if (!prepareSchedule(&nextDay) || nextDay >= UpdateRules::dayNumber(today()))
        return finish();
    query(Automatic);
}

void UpdateFlow::runMenuCommand()
{
    if (m_busy)
        return;
    m_busy = true;
    if (!m_env.portable) {
        if (UpdateRules::isSystemInstall(m_env.programFile)) {
            UserDialogs::current().showMessage(systemPackagesText());
            return finish();
        }
        UpdateSettings settings;
        settings.load(m_env.settingsFile);
        Q_EMIT openPageRequested(UpdateRules::updatePageUrl(settings.address, m_env.runningVersion));
        return finish();
    }
    int nextDay = 0;
    // The day is ignored here, but the call is still needed: it fills m_address and m_programUrl
    // for the query and the download.
    if (!prepareSchedule(&nextDay))
        return finish();
    query(Menu);
}

void UpdateFlow::query(Kind kind)
{
    m_kind = kind;
    // Made once and kept, so HTTP options set after the first query do not reach it.
    if (!m_check) {
        m_check = new VersionCheck(m_options, this);
        connect(m_check, &VersionCheck::answered, this, &UpdateFlow::onAnswer);
    }
    if (!m_check->start(UpdateRules::versionQueryUrl(m_address, m_env.runningVersion)))
        finish();
}

void UpdateFlow::onAnswer(bool reached, const QString& announced)
{
    Q_UNUSED(reached);   // no answer counts as no new version
    if (!UpdateRules::isNewVersion(announced, m_env.runningVersion)) {
        if (m_kind == Menu)
            UserDialogs::current().showMessage(kom(QStringLiteral("Używasz najnowszej wersji programu.")));
        return finish();
    }
    // Stored before the question, so a "no" also keeps the automatic check quiet for a week. An
    // answer without a new version leaves the day alone, and the automatic check asks again on its
    // next run.
    UpdateSettings::writeNextCheckDay(m_env.settingsFile, UpdateRules::dayNumber(today()) + 7);
    const auto answer = UserDialogs::current().ask(
        kom(QStringLiteral("Jest nowa wersja programu. Czy chcesz dokonać aktualizacji?")), kom(QStringLiteral("Pytanie")));
    if (answer != UserDialogs::Yes)
        return finish();
    update();
}

void UpdateFlow::update()
{
    if (!m_env.portable) {
        Q_EMIT openPageRequested(UpdateRules::updatePageUrl(m_address, m_env.runningVersion));
        return finish();
    }
    if (!m_download) {
        HttpOptions options = m_options;
        // Without a limit set by the caller, the bound follows the running program: 10 MiB allows
        // 40 MiB, while 100 KiB is raised to the floor of 1 MiB.
        if (options.maxFileBytes <= 0)
            options.maxFileBytes = UpdateRules::downloadLimit(QFileInfo(m_env.programFile).size());
        m_download = new ProgramDownload(m_publicKey, options, this);
        m_download->setRunningVersion(m_env.runningVersion);
        connect(m_download, &ProgramDownload::progress, this, &UpdateFlow::downloadProgress);
        connect(m_download, &ProgramDownload::finished, this,
                [this](ProgramDownload::Outcome outcome, const QString&) { onDownloadFinished(outcome); });
    }
    Q_EMIT downloadStarted();
    // A download that does not start takes the same way out as a failed one, so downloadStarted()
    // is still answered by downloadEnded() and the run is finished.
    if (!m_download->start(m_programUrl, m_env.updateFile))
        onDownloadFinished(ProgramDownload::Failed);
}

void UpdateFlow::cancelDownload()
{
    if (m_download)
        m_download->cancel();
}

void UpdateFlow::onDownloadFinished(ProgramDownload::Outcome outcome)
{
    // Sent ahead of the messages, so the strip is closed before the user has to answer one.
    Q_EMIT downloadEnded();
    if (outcome == ProgramDownload::BadSignature)
        UserDialogs::current().showMessage(
            kom(QStringLiteral("Pobrany plik programu nie ma poprawnego podpisu i został usunięty.\r\n"
                               "Program nie został zaktualizowany.")));
    else if (outcome == ProgramDownload::NotNewer)
        UserDialogs::current().showMessage(
            kom(QStringLiteral("Pobrany plik programu nie jest nowszy od używanej wersji i został usunięty.\r\n"
                               "Program nie został zaktualizowany.")));
    else if (outcome == ProgramDownload::Failed)
        UserDialogs::current().showMessage(
            kom(QStringLiteral("Program nie został poprawnie zaktualizowany.\r\nSpróbuj ponownie!")));
    if (QFile::exists(m_env.updateFile))
        UserDialogs::current().showMessage(
            kom(QStringLiteral("Pobrana została nowa wersja programu.\r\nUruchom ponownie program.")));
    finish();
}
