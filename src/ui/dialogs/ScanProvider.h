#pragma once
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// One scanned page or file: the name the user gave (may be empty) and the JPEG file.
struct ScannedFile
{
    QString name;
    QString path;
};

// Runs the scan dialog over parent and returns what was scanned (empty: cancelled).
// The application sets it once the scan dialog exists; while it is unset, every
// "Skanuj" button stays disabled.
using ScanProvider = std::function<QList<ScannedFile>(QWidget* parent)>;

void setScanProvider(ScanProvider provider);
const ScanProvider& scanProvider();
