#pragma once
#include <QString>

// Writes rows of 8-bit RGB pixels as a baseline JPEG file (4:2:0), encoded straight
// into the file a chunk at a time: neither a copy of the picture nor the whole JPEG
// is ever held in memory. The file appears whole or not at all. quality 1..100.
bool writeRgbJpeg(const QString& path, const unsigned char* rows, int width, int height, int bytesPerRow,
                  int quality);
