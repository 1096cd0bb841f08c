#pragma once
#include <QString>

class DA_Baza;
class P_DocFile;
class P_DocFiles;

// The one rule for deleting an archive's stored files: a file is deleted only once
// nothing lists it any more, asked after the change that stopped listing it is saved
// (and committed). Every delete path of the window, the editor and the command line
// comes through here, so "does anything still list it" is asked in one place.
class StoredFileRule
{
public:
    explicit StoredFileRule(DA_Baza& store);

    // Whether anything of the archive still lists the stored name: a document or an item
    // of the trash. When that cannot be told (no open archive, a failed read) the answer
    // is yes: the file is kept.
    bool StillListed(const QString& storedName);

    // Deletes the stored file unless something lists it; a name that would leave the
    // files folder is never touched. Returns whether the file went.
    bool DeleteIfUnlisted(const QString& storedName);
    void DeleteUnlisted(const P_DocFile& entries);
    void DeleteUnlisted(const P_DocFiles& entries);
    // Many names at once (a purge of the trash): what lists them is read in one pass.
    void DeleteUnlisted(const QStringList& storedNames);

    // A held file of another archive, once this one has its own verified copy: that
    // archive's record stopped listing it when it was cut or detached there.
    static void DeleteTakenFrom(const QString& folder, const QString& storedName);

private:
    DA_Baza& m_store;
};
