/*
 * Works out the file names of the portable edition and puts downloaded updates in place by
 * renaming files. On the launcher's side, planLauncher() derives the paths and runLauncher() swaps
 * in a waiting update before starting the target. On the program's side, setUp() fills the paths
 * and the portable flag of one shared object, and applyPendingUpdate() relies on both.
 */
#include "config/Portable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// The program file's name without folder and without the platform's suffix.
QString programBaseName(const QString& programFile)
{
    QString name = QFileInfo(programFile).fileName();
    const QString suffix = executableSuffix();
    // The suffix is matched without regard to case, so "Skrytnik.EXE" also becomes "Skrytnik";
    // where the suffix is empty the name stays whole.
    if (!suffix.isEmpty() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return name;
}

// The path with the platform's suffix replaced.
QString replaceProgramSuffix(const QString& programFile, const QString& replacement)
{
    // For "/p/App/SkrytnikPortable" and ".update" this gives "/p/App/SkrytnikPortable.update"; on
    // Windows the ".exe" is dropped first.
    return QFileInfo(programFile).dir().filePath(programBaseName(programFile) + replacement);
}

} // namespace

QString executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return {};
#endif
}

LauncherPlan planLauncher(const QString& programFilePath)
{
    LauncherPlan plan;
    const QFileInfo info(programFilePath);
    const QString base = programBaseName(programFilePath);
    // The default plan has isLauncher false, which swapLauncherUpdate() takes as nothing to do.
    if (!base.contains(QLatin1String("start"), Qt::CaseSensitive))
        return plan;
    QString stem = base;
    // "/p/Skrytnikstart" leaves the stem "Skrytnik" and so the target "/p/App/SkrytnikPortable".
    // Each occurrence of "start" is removed.
    stem.remove(QLatin1String("start"), Qt::CaseSensitive);
    const QDir app(info.dir().filePath(QStringLiteral("App")));
    plan.isLauncher = true;
    plan.target = app.filePath(stem + QStringLiteral("Portable") + executableSuffix());
    plan.updateFile = app.filePath(stem + QStringLiteral("Portable.update"));
    plan.oldFile = app.filePath(stem + QStringLiteral("Portable.old"));
    return plan;
}

bool swapLauncherUpdate(const LauncherPlan& plan)
{
    if (!plan.isLauncher || !QFile::exists(plan.updateFile))
        return true;
    // QFile::rename does not overwrite, so an older copy has to go before the target can take its
    // name.
    if (QFile::exists(plan.oldFile))
        QFile::remove(plan.oldFile);
    if (QFile::exists(plan.target) && !QFile::rename(plan.target, plan.oldFile))
        return false;
    if (!QFile::rename(plan.updateFile, plan.target))
        return false;
    // An update file may arrive without the execute permission, and on Linux the target could not
    // be started without it.
    QFile::setPermissions(plan.target, QFile::permissions(plan.target) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

bool runLauncher(const LauncherPlan& plan, QString* error)
{
    swapLauncherUpdate(plan);   // a failed swap still starts the program that is there
    if (QProcess::startDetached(plan.target, {}))
        return true;
    if (error)
        *error = QStringLiteral("Nie można uruchomić programu: ") + QDir::toNativeSeparators(plan.target);
    return false;
}

PortableAdmin& PortableAdmin::instance()
{
    static PortableAdmin admin;
    return admin;
}

bool PortableAdmin::setUp(const QString& programFilePath, const QString& portableName, bool force)
{
    const QFileInfo info(programFilePath);
    m_programFile = info.absoluteFilePath();
    m_programFolder = info.absolutePath() + QChar('/');
    // cleanPath resolves the "..": a program in "/p/App" gives the root "/p/".
    m_portableRoot = QDir::cleanPath(info.absolutePath() + QStringLiteral("/..")) + QChar('/');
    m_updateFile = replaceProgramSuffix(m_programFile, QStringLiteral(".update"));
    m_latestVersionFile = replaceProgramSuffix(m_programFile, QStringLiteral("_wersja_ostatnia") + executableSuffix());
    m_portable = force || info.fileName().compare(portableName + executableSuffix(), Qt::CaseInsensitive) == 0;
    QDir(m_programFolder).mkpath(QStringLiteral("wersje_programu"));
    return m_portable;
}

void PortableAdmin::applyPendingUpdate() const
{
    // The flag is false until setUp() has recognised the portable edition, so an earlier call does
    // nothing.
    if (!m_portable || !QFile::exists(m_updateFile))
        return;
    if (!QFile::rename(m_programFile, m_latestVersionFile))
        return;
    QFile::rename(m_updateFile, m_programFile);
}
