#pragma once
#include <QList>
#include <QString>

// One watched inbox folder: its files become documents of group, filed in binder and
// its folder when given.
struct InboxWatch
{
    QString folder;
    int group = 1;
    QString binder;
    QString binderFolder;

    bool operator==(const InboxWatch&) const = default;
};

// The user's settings, file "sk.ini" in the configuration folder.
struct Settings
{
    // Ogolne
    bool checkNewVersion = true;      // SprawdzNowaWersja
    bool maximiseAtStart = true;      // MaxStart
    bool searchFileText = true;       // SzukajWTresciPlikow: the search box also looks into the files' text
    int trashDays = 30;               // KoszDni: trash items older than this go for good at start; 0 keeps them
    bool pdfTextLayer = false;        // DodawajTekstPDF: "Dodawaj tekst do plików PDF" (pictures made into PDF carry their text)
    int attachmentPanelHeight = 0;    // WysokoscPaneluZalacznikow: pixels under the list; 0: a third of the list area
    // Baza
    QString databaseFile;             // Plik
    QString backupFolder;             // BackupFolder
    QString pdfProgram;               // PDFEXE
    // Poczta
    QString smtpServer;               // SMTPSerwer
    QString smtpUser;                 // SMTPUser
    bool smtpSsl = false;             // gSMTPSSL
    bool smtpSavePassword = false;    // gSMTPZapiszHaslo
    // Wydruk
    int reportMargins = 0;            // Marginesy
    int reportTopMargin = 0;          // MarginesyGorny
    QString reportHeader;             // Naglowek
    // Poczta (report keys kept there)
    bool listReportShowRange = true;  // gRaportListaZakresRaportuPokazNaWydruku
    bool listReportShowTotal = true;  // gRaportListaPodsumowanieRaportuPokazNaWydruku
    // Grupy
    int currentGroup = 1;             // CurrentGrupa
    // Poczta
    QString smtpPassword;             // SMTPPass (stored protected)
    int smtpPort = 587;               // SMTPPort
    QString smtpFromName = QStringLiteral("nazwa wysyłającego e-mail");  // SMTPOd
    QString smtpFromAddress = QStringLiteral("zwrotny adres e-mail");    // SMTPEmail
    QString smtpCopyTo;               // SMTPKopiaDo
    QString mailSubject = defaultMailSubject();  // MailTemat
    QString mailBody = defaultMailBody();        // MailTresc2
    QString smtpCaFile;               // SMTPPlikCA: extra trusted certificates (PEM) for the mail server
    // Sort
    bool filesAsc[2] = {true, true};        // Files_1_Asc, Files_2_Asc
    int filesColumn[2] = {2001, 2001};      // Column_1, Column_2
    bool docAsc[2] = {true, false};         // Doc_1_Asc, Doc_2_Asc
    int docColumn[2] = {1001, 5};           // Doc_Column_1, Doc_Column_2
    // Skrzynka
    QList<InboxWatch> inboxFolders;   // Ilosc; FolderN, GrupaN, SegregatorN, TeczkaN (N from 1)
    bool inboxAutomatic = false;      // Automatycznie: every complete file is filed without asking

    static QString defaultMailSubject();
    static QString defaultMailBody();

    // Reads the file; a missing file or key gives the default.
    static Settings read(const QString& path);
    // Writes every key in its order; false when the file could not be written.
    bool write(const QString& path) const;
};

// Multi-line values in one INI line: CR LF -> "#rn#", CR -> "#r#", LF -> "#n#".
QString escapeTemplate(const QString& text);
QString unescapeTemplate(const QString& text);
