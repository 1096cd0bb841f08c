/*
 * Maps the program's settings to and from an ini file. read() starts from the defaults and
 * overlays what the file holds, repairing some out-of-range or empty values; write() loads the
 * existing file first and puts its own keys over it. Both must agree on section and key names.
 * Mail templates pass through the escape functions and the mail password through SecretStore in
 * each direction, so the members hold plain text while the file does not.
 */
#include "config/Settings.h"
#include "base/IniFile.h"
#include "config/SecretStore.h"

#include <QFile>

namespace {
// These names are part of the file format: a changed spelling would leave the values users have
// already saved unread.
const QString kOgolne = QStringLiteral("Ogolne");
const QString kBaza = QStringLiteral("Baza");
const QString kPoczta = QStringLiteral("Poczta");
const QString kWydruk = QStringLiteral("Wydruk");
const QString kGrupy = QStringLiteral("Grupy");
const QString kSort = QStringLiteral("Sort");
const QString kSkrzynka = QStringLiteral("Skrzynka");
} // namespace

// The "{name}" mark is returned as it stands; nothing here fills it in.
QString Settings::defaultMailSubject()
{
    return QStringLiteral("Informacja dotycząca dokumentu: {name}");
}

QString Settings::defaultMailBody()
{
    return QStringLiteral("Witam,\r\n\r\nW załączeniu przesyłam załączniki dotyczące dokumentu: {name}.\r\n\r\n"
                          "Pozdrawiam,\r\n(zmień domyślną treść szablonu na formularzu Ustawienia programu)");
}

// Replaces line breaks with marks so that a template fits on one line of the ini file: "a\r\nb\n"
// becomes "a#rn#b#n#".
QString escapeTemplate(const QString& text)
{
    QString s = text;
    // The pair goes first; replacing single characters first would turn "\r\n" into "#r##n#" and
    // leave no pair to find.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("#rn#"));
    s.replace(QChar('\r'), QStringLiteral("#r#"));
    s.replace(QChar('\n'), QStringLiteral("#n#"));
    return s;
}

// Reverses escapeTemplate(), giving each mark its own kind of line break back, so CRLF and lone LF
// stay distinct over a save and a read.
QString unescapeTemplate(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("#rn#"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("#r#"), QStringLiteral("\r"));
    s.replace(QStringLiteral("#n#"), QStringLiteral("\n"));
    return s;
}

Settings Settings::read(const QString& path)
{
    // The member initialisers of this fresh object are the defaults. Passing a field as its own
    // fallback keeps that default when the key is missing, and as the result of load() is not
    // checked, a missing file gives default settings instead of an error.
    Settings s;
    IniFile ini(path);
    ini.load();
    s.checkNewVersion = ini.readBool(kOgolne, QStringLiteral("SprawdzNowaWersja"), s.checkNewVersion);
    s.maximiseAtStart = ini.readBool(kOgolne, QStringLiteral("MaxStart"), s.maximiseAtStart);
    s.searchFileText = ini.readBool(kOgolne, QStringLiteral("SzukajWTresciPlikow"), s.searchFileText);
    // A negative number in the file is taken as 0.
    s.trashDays = qMax(0, ini.readInt(kOgolne, QStringLiteral("KoszDni"), s.trashDays));
    s.pdfTextLayer = ini.readBool(kOgolne, QStringLiteral("DodawajTekstPDF"), s.pdfTextLayer);
    s.attachmentPanelHeight = qMax(0, ini.readInt(kOgolne, QStringLiteral("WysokoscPaneluZalacznikow"), 0));
    s.databaseFile = ini.readString(kBaza, QStringLiteral("Plik"));
    s.backupFolder = ini.readString(kBaza, QStringLiteral("BackupFolder"));
    s.pdfProgram = ini.readString(kBaza, QStringLiteral("PDFEXE"));
    s.smtpServer = ini.readString(kPoczta, QStringLiteral("SMTPSerwer"));
    s.smtpUser = ini.readString(kPoczta, QStringLiteral("SMTPUser"));
    s.smtpSsl = ini.readBool(kPoczta, QStringLiteral("gSMTPSSL"), s.smtpSsl);
    s.smtpSavePassword = ini.readBool(kPoczta, QStringLiteral("gSMTPZapiszHaslo"), s.smtpSavePassword);
    s.reportMargins = ini.readInt(kWydruk, QStringLiteral("Marginesy"), s.reportMargins);
    s.reportTopMargin = ini.readInt(kWydruk, QStringLiteral("MarginesyGorny"), s.reportTopMargin);
    s.reportHeader = ini.readString(kWydruk, QStringLiteral("Naglowek"));
    // These two report switches are kept in the mail section. write() puts them there as well, so
    // moving them on one side only would lose the user's choice.
    s.listReportShowRange = ini.readBool(kPoczta, QStringLiteral("gRaportListaZakresRaportuPokazNaWydruku"), s.listReportShowRange);
    s.listReportShowTotal = ini.readBool(kPoczta, QStringLiteral("gRaportListaPodsumowanieRaportuPokazNaWydruku"), s.listReportShowTotal);
    // The code is taken as stored; whether such a group exists is not checked here.
    s.currentGroup = ini.readInt(kGrupy, QStringLiteral("CurrentGrupa"), s.currentGroup);
    // A password stored in plain form by an older file comes through unchanged, and is stored
    // protected at the next write() if saving passwords is on.
    s.smtpPassword = SecretStore::reveal(ini.readString(kPoczta, QStringLiteral("SMTPPass")));
    s.smtpPort = ini.readInt(kPoczta, QStringLiteral("SMTPPort"), s.smtpPort);
    s.smtpFromName = ini.readString(kPoczta, QStringLiteral("SMTPOd"), s.smtpFromName);
    s.smtpFromAddress = ini.readString(kPoczta, QStringLiteral("SMTPEmail"), s.smtpFromAddress);
    s.smtpCopyTo = ini.readString(kPoczta, QStringLiteral("SMTPKopiaDo"));
    s.mailSubject = unescapeTemplate(ini.readString(kPoczta, QStringLiteral("MailTemat")));
    s.mailBody = unescapeTemplate(ini.readString(kPoczta, QStringLiteral("MailTresc2")));
    s.smtpCaFile = ini.readString(kPoczta, QStringLiteral("SMTPPlikCA"));
    // Empty counts the same as missing, so a subject or body the user has cleared returns as the
    // default text at the next read.
    if (s.mailSubject.isEmpty())
        s.mailSubject = defaultMailSubject();
    if (s.mailBody.isEmpty())
        s.mailBody = defaultMailBody();
    // Array slots count from 0 and keys from 1: slot 0 is read from "Files_1_Asc", "Column_1",
    // "Doc_1_Asc" and "Doc_Column_1".
    for (int t = 0; t < 2; ++t) {
        const QString n = QString::number(t + 1);
        s.filesAsc[t] = ini.readBool(kSort, QStringLiteral("Files_%1_Asc").arg(n), s.filesAsc[t]);
        s.filesColumn[t] = ini.readInt(kSort, QStringLiteral("Column_%1").arg(n), s.filesColumn[t]);
        s.docAsc[t] = ini.readBool(kSort, QStringLiteral("Doc_%1_Asc").arg(n), s.docAsc[t]);
        s.docColumn[t] = ini.readInt(kSort, QStringLiteral("Doc_Column_%1").arg(n), s.docColumn[t]);
    }
    s.inboxAutomatic = ini.readBool(kSkrzynka, QStringLiteral("Automatycznie"), s.inboxAutomatic);
    // The bounds keep a damaged count from driving the loop: -3 reads no entries and 5000 reads
    // 100. Entries are numbered from 1.
    const int inboxes = qBound(0, ini.readInt(kSkrzynka, QStringLiteral("Ilosc"), 0), 100);
    for (int i = 1; i <= inboxes; ++i) {
        const QString n = QString::number(i);
        InboxWatch w;
        w.folder = ini.readString(kSkrzynka, QStringLiteral("Folder") + n);
        w.group = ini.readInt(kSkrzynka, QStringLiteral("Grupa") + n, w.group);
        w.binder = ini.readString(kSkrzynka, QStringLiteral("Segregator") + n);
        w.binderFolder = ini.readString(kSkrzynka, QStringLiteral("Teczka") + n);
        // An entry without a folder has nothing to watch and is dropped. The list can thus be
        // shorter than the stored count, and the next write() numbers the remaining entries
        // without gaps.
        if (!w.folder.isEmpty())
            s.inboxFolders << w;
    }
    return s;
}

bool Settings::write(const QString& path) const
{
    // Keys of other writers (the update check's day number, the scanner) stay where
    // they are; a file that exists but cannot be read is never replaced by ours alone.
    IniFile ini(path);
    // The check for existence lets the very first save through, when there is no file to load yet.
    if (!ini.load() && QFile::exists(path))
        return false;
    ini.writeBool(kOgolne, QStringLiteral("SprawdzNowaWersja"), checkNewVersion);
    ini.writeBool(kOgolne, QStringLiteral("MaxStart"), maximiseAtStart);
    ini.writeBool(kOgolne, QStringLiteral("SzukajWTresciPlikow"), searchFileText);
    ini.writeInt(kOgolne, QStringLiteral("KoszDni"), trashDays);
    ini.writeBool(kOgolne, QStringLiteral("DodawajTekstPDF"), pdfTextLayer);
    ini.writeInt(kOgolne, QStringLiteral("WysokoscPaneluZalacznikow"), attachmentPanelHeight);
    ini.writeString(kBaza, QStringLiteral("Plik"), databaseFile);
    ini.writeString(kBaza, QStringLiteral("BackupFolder"), backupFolder);
    ini.writeString(kBaza, QStringLiteral("PDFEXE"), pdfProgram);
    ini.writeString(kPoczta, QStringLiteral("SMTPSerwer"), smtpServer);
    ini.writeString(kPoczta, QStringLiteral("SMTPUser"), smtpUser);
    ini.writeBool(kPoczta, QStringLiteral("gSMTPSSL"), smtpSsl);
    ini.writeBool(kPoczta, QStringLiteral("gSMTPZapiszHaslo"), smtpSavePassword);
    ini.writeInt(kWydruk, QStringLiteral("Marginesy"), reportMargins);
    ini.writeInt(kWydruk, QStringLiteral("MarginesyGorny"), reportTopMargin);
    ini.writeString(kWydruk, QStringLiteral("Naglowek"), reportHeader);
    ini.writeBool(kPoczta, QStringLiteral("gRaportListaZakresRaportuPokazNaWydruku"), listReportShowRange);
    ini.writeBool(kPoczta, QStringLiteral("gRaportListaPodsumowanieRaportuPokazNaWydruku"), listReportShowTotal);
    ini.writeInt(kGrupy, QStringLiteral("CurrentGrupa"), currentGroup);
    // With saving switched off an empty value is written, which also wipes a password stored
    // earlier. The member itself is untouched, so the password can still be used until the program
    // ends.
    ini.writeString(kPoczta, QStringLiteral("SMTPPass"), smtpSavePassword ? SecretStore::protect(smtpPassword) : QString());
    ini.writeInt(kPoczta, QStringLiteral("SMTPPort"), smtpPort);
    ini.writeString(kPoczta, QStringLiteral("SMTPOd"), smtpFromName);
    ini.writeString(kPoczta, QStringLiteral("SMTPEmail"), smtpFromAddress);
    ini.writeString(kPoczta, QStringLiteral("SMTPKopiaDo"), smtpCopyTo);
    // The templates may hold line breaks, as the default body does, and a raw break would split
    // the value across lines of the ini file.
    ini.writeString(kPoczta, QStringLiteral("MailTemat"), escapeTemplate(mailSubject));
    ini.writeString(kPoczta, QStringLiteral("MailTresc2"), escapeTemplate(mailBody));
    ini.writeString(kPoczta, QStringLiteral("SMTPPlikCA"), smtpCaFile);
    // This loop and the three after it use the same 1-based key names as read(); a name changed on
    // one side only would bring that sort setting back to its default.
    for (int t = 0; t < 2; ++t) {
        const QString n = QString::number(t + 1);
        ini.writeBool(kSort, QStringLiteral("Files_%1_Asc").arg(n), filesAsc[t]);
    }
    for (int t = 0; t < 2; ++t)
        ini.writeInt(kSort, QStringLiteral("Column_%1").arg(QString::number(t + 1)), filesColumn[t]);
    for (int t = 0; t < 2; ++t)
        ini.writeBool(kSort, QStringLiteral("Doc_%1_Asc").arg(QString::number(t + 1)), docAsc[t]);
    for (int t = 0; t < 2; ++t)
        ini.writeInt(kSort, QStringLiteral("Doc_Column_%1").arg(QString::number(t + 1)), docColumn[t]);
    // The list is written whole: a folder removed leaves no key behind.
    ini.eraseSection(kSkrzynka);
    // The erase above removes this switch too, so it has to be written after it.
    ini.writeBool(kSkrzynka, QStringLiteral("Automatycznie"), inboxAutomatic);
    // read() goes by this count and not by the keys present, so it must match the number of
    // entries written below.
    ini.writeInt(kSkrzynka, QStringLiteral("Ilosc"), int(inboxFolders.size()));
    for (qsizetype i = 0; i < inboxFolders.size(); ++i) {
        // The first entry becomes "Folder1", "Grupa1", "Segregator1" and "Teczka1"; the shared
        // number is what ties the four keys together.
        const QString n = QString::number(i + 1);
        const InboxWatch& w = inboxFolders.at(i);
        ini.writeString(kSkrzynka, QStringLiteral("Folder") + n, w.folder);
        ini.writeInt(kSkrzynka, QStringLiteral("Grupa") + n, w.group);
        ini.writeString(kSkrzynka, QStringLiteral("Segregator") + n, w.binder);
        ini.writeString(kSkrzynka, QStringLiteral("Teczka") + n, w.binderFolder);
    }
    return ini.save();
}
