#pragma once

// The archive's vocabulary. Values that reach a file keep their stored numbers.

// A group's type chooses its table and columns. The stored number is kept as read
// (DA_Grupa::type); only 2 means customs, every other number means general.
enum class GroupType { General = 1, Customs = 2 };

constexpr GroupType groupTypeOf(int stored)
{
    return stored == int(GroupType::Customs) ? GroupType::Customs : GroupType::General;
}

// What a list filter (a category tree entry) selects on; numbers as in the tree's file
// and the command line's --kind.
enum class FilterKind { All = 1, Operation = 3, Procedure = 4, Clearance = 5, BinderFolder = 1000 };

// How one attempt to open an archive ended: opened, the user gave up, or it failed
// unexpectedly (the caller may try again).
enum class OpenOutcome { Failed = -1, Opened = 1, GivenUp = 2 };

// How saving a document ended. Updated: the stored document was rewritten; when copying
// into another group it means one with that identifier is stored already and was left
// alone. NotWritten covers a failure and a save refused because another user changed
// the document first (the store's lastSaveConflict()).
enum class SaveOutcome { NotWritten = 0, Inserted = 1, Updated = 2 };

// The page "Ustawienia programu" opens on.
enum class SettingsPage { General = 1, Mail = 2, Groups = 3 };

// What a trash item holds; the number is stored in the trash table.
enum class TrashKind { Document = 1, Attachment = 2, File = 3 };

// The word the command line prints for a trash item's kind.
constexpr const char* trashKindWord(TrashKind kind)
{
    return kind == TrashKind::Document ? "document" : kind == TrashKind::Attachment ? "attachment" : "file";
}
