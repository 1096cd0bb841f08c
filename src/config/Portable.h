#pragma once
#include <QString>

// The portable edition keeps program, configuration and data under one root:
//   root/<launcher containing "start">, root/App/SkrytnikPortable, root/App/Config/, root/Dane/
// On Linux program files carry no suffix; the names follow the platform's suffix.

QString executableSuffix();   // "" on Linux, ".exe" on Windows

// What a program file whose base name contains "start" (case-sensitive) must do:
// start App/<stem>Portable after swapping in a pending update.
struct LauncherPlan
{
    bool isLauncher = false;
    QString target;      // App/<stem>Portable
    QString updateFile;  // App/<stem>Portable.update
    QString oldFile;     // App/<stem>Portable.old
};
LauncherPlan planLauncher(const QString& programFilePath);
// Moves target to old (replacing an older one) and the update file to target, when
// the update file exists. True when there was nothing to do or the swap succeeded.
bool swapLauncherUpdate(const LauncherPlan& plan);
// The whole launcher: swap a pending update, then start the target detached, without
// arguments. False (with the reason) when the target could not be started.
bool runLauncher(const LauncherPlan& plan, QString* error = nullptr);

// Recognises the portable edition and holds the paths of its self-update.
class PortableAdmin
{
public:
    static PortableAdmin& instance();

    // The edition is portable when forced or when the program file's name equals
    // portableName (plus the platform suffix) ignoring case. Creates "wersje_programu".
    bool setUp(const QString& programFilePath, const QString& portableName, bool force = false);
    bool isPortable() const { return m_portable; }
    QString portableMark() const { return m_portable ? QStringLiteral(" PORTABLE") : QString(); }

    const QString& programFile() const { return m_programFile; }
    const QString& programFolder() const { return m_programFolder; }
    const QString& portableRoot() const { return m_portableRoot; }
    const QString& updateFile() const { return m_updateFile; }
    const QString& latestVersionFile() const { return m_latestVersionFile; }

    // At process end in the portable edition: program -> latest-version file, update
    // file -> program. Silent; a failed rename leaves both files where they are.
    void applyPendingUpdate() const;

private:
    bool m_portable = false;
    QString m_programFile;
    QString m_programFolder;
    QString m_portableRoot;
    QString m_updateFile;
    QString m_latestVersionFile;
};
