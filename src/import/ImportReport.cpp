/*
 * Builds the single message for a folder-tree import from an ImportReport. Each part that has
 * something to say becomes a paragraph, and paragraphs are separated by a blank CRLF line. Path
 * lists are shortened by NamedPaths, so the message stays readable however many files failed.
 */
#include "import/ImportReport.h"

namespace {
constexpr int kMostPathsNamed = 10;

// Chooses between singular and plural: 1 gives "1 file", 0 or 3 give "0 files" or "3 files".
QString Files(qsizetype n) {
    return n == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(n);
}
} // namespace

QString NamedPaths(const QStringList& paths) {
    // With 13 paths, the first 10 are kept and "... and 3 more" is added; with 10 or fewer, all
    // are kept.
    QStringList named = paths.mid(0, kMostPathsNamed);
    if (paths.size() > kMostPathsNamed)
        named << QStringLiteral("... and %1 more").arg(paths.size() - kMostPathsNamed);
    return named.join(QStringLiteral("\r\n"));
}

QString ImportReport::Text(const QString& root) const {
    // The first paragraph always appears, even when nothing was added; every other part appears
    // only when its count or list is non-empty, always in this order.
    QStringList parts{QStringLiteral("%1 and the folders below it: %2 added to the library.")
                          .arg(root, Files(added))};
    if (stopped)
        parts << QStringLiteral("The import was stopped before its end.");
    if (alreadyThere > 0)
        parts << QStringLiteral("%1 already in the library, left as they were.")
                     .arg(Files(alreadyThere));
    if (notMedia > 0)
        parts << (notMedia == 1 ? QStringLiteral("1 file not added: not a media file of a type "
                                                 "Jukora plays.")
                                : QStringLiteral("%1 files not added: not media files of a type "
                                                 "Jukora plays.")
                                      .arg(notMedia));
    if (!noTitle.isEmpty())
        parts << QStringLiteral("%1 not added: the name gives no title:\r\n%2")
                     .arg(Files(noTitle.size()), NamedPaths(noTitle));
    if (!tooLong.isEmpty())
        parts << QStringLiteral("%1 not added: the title is longer than 80 characters or the "
                                "path longer than 255:\r\n%2")
                     .arg(Files(tooLong.size()), NamedPaths(tooLong));
    if (!failed.isEmpty())
        parts << QStringLiteral("%1 not added: %2\r\n%3")
                     .arg(Files(failed.size()), failure, NamedPaths(failed));
    if (!unreadable.isEmpty())
        parts << QStringLiteral("%1 could not be read; the files in them were not added:\r\n%2")
                     .arg(unreadable.size() == 1
                              ? QStringLiteral("1 folder")
                              : QStringLiteral("%1 folders").arg(unreadable.size()),
                          NamedPaths(unreadable));
    return parts.join(QStringLiteral("\r\n\r\n"));
}
