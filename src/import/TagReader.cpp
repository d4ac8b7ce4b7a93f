/*
 * Reads one media file's artist tag through TagLib and returns it as trimmed text.
 */
#include "import/TagReader.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

QString TagReader::Artist(const QString& path) {
    const QByteArray file = path.toUtf8();
    const TagLib::FileRef ref(file.constData(), false, TagLib::AudioProperties::Fast);
    if (ref.isNull() || !ref.tag())
        return {};
    return QString::fromStdWString(ref.tag()->artist().toWString()).trimmed();
}
