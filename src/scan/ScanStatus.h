#pragma once
#include <QString>

// How a scan ended, in words the user reads. Status values are SANE's, plus our own
// from 1000; the windows name them here and never include SANE's headers.
namespace ScanStatus {

enum : int {
    Good = 0,                // SANE_STATUS_GOOD
    Cancelled = 2,           // SANE_STATUS_CANCELLED
    // Our own outcomes beside SANE's statuses.
    WriteFailed = 1000,      // the scanned page could not be written into a file
    NoService = 1001,        // libsane missing or sane_init failed
    NoDevice = 1002,         // no scanner found
    BadPicture = 1003,       // the device sent data that is not a picture we can read
    ShortPage = 1004,        // the device ended a page before its announced end
};

// The message when the scanning library cannot be loaded or started.
QString noServiceMessage();
// The message of a failed scan.
QString failedMessage();

// A SANE status in Polish words, e.g. "Papier zaciął się w podajniku".
QString words(int saneStatus);

// failedMessage, then the status in words and, when given, the backend's or our own
// detail in brackets.
QString failureText(int saneStatus, const QString& detail);

} // namespace ScanStatus
