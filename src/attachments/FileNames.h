#pragma once
#include <QString>

// Name helpers for stored and chosen files. Extensions include their dot and keep
// the case they were written in; only '/' separates folders.

// Extension of the file name part of path, dot included ("" when there is none).
QString FileExtension(const QString& path);
// The extension a stored name takes from a source file: a dot and the source's
// extension with only its Latin letters and digits kept, in the case they were
// written, at most kStoredExtensionLength of them; "" when none is left. Nothing else
// of a source name (line breaks, tabs, '\', blanks, ...) ever reaches a stored name.
inline constexpr int kStoredExtensionLength = 10;
QString StoredExtension(const QString& sourcePath);
// File name part of path without folder and without extension.
QString FileNameWithoutExtension(const QString& path);

// True for .JPG .JPEG .GIF .BMP .PNG .TIFF .TIF in any letter case.
bool IsImageFile(const QString& path);
// True when the upper-cased extension of path equals ext (given upper case, e.g. ".PDF").
bool HasExtension(const QString& path, const QString& ext);
// Replaces \ / : * ? " < > | by '_'.
QString SafeFileName(const QString& text);

// Copies a stored file into previewFolder under a readable name (name, or code when
// name is empty) with the stored file's lower-cased extension, replacing an earlier
// copy. Returns the copy's path whether or not the copy succeeded; empty only when no
// preview folder is given.
QString PreviewCopy(const QString& storedPath, const QString& name, const QString& code, const QString& previewFolder);
