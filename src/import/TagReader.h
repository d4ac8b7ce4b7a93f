// Reads the tags of a media file with TagLib. Only what the file-name rule needs: reading opens
// the file in TagLib's fast mode and reads no audio properties, so a tag costs well under a
// millisecond. The file's type is decided by TagLib from its extension.
#pragma once

#include <QString>

class TagReader {
public:
    // The file's artist tag, blanks trimmed; empty when the file has none, cannot be read, or
    // is of a type TagLib does not read.
    static QString Artist(const QString& path);
};
