#include "import/FileListBox.h"

#include "import/FolderWalk.h"

#include <QDir>

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

bool FileListBox::SetPath(const QString& path) {
    const QDir folder(path);
    if (!folder.exists()) {
        clear();
        return false;
    }
    path_ = path;
    Fill();
    return true;
}

void FileListBox::SetPattern(const QString& pattern) {
    pattern_ = pattern;
    if (!path_.isEmpty())
        Fill();
}

void FileListBox::Fill() {
    clear();
    addItems(MatchingFiles(QDir(path_), PatternFilters(pattern_)));
}

QString FileListBox::FileName() const {
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? item->text() : QString();
}
