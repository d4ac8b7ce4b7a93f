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
    // The same folder listed again keeps its current entry, and whether it is selected: a
    // refill on coming back to the window loses neither the user's choice nor the place of the
    // background rotation.
    const QListWidgetItem* current = path == path_ ? currentItem() : nullptr;
    const QString kept = current ? current->text() : QString();
    const bool selected = current && current->isSelected();
    path_ = path;
    Fill();
    if (const auto found = findItems(kept, Qt::MatchExactly | Qt::MatchCaseSensitive);
        !kept.isEmpty() && !found.isEmpty())
        setCurrentItem(found.first(), selected ? QItemSelectionModel::ClearAndSelect
                                               : QItemSelectionModel::NoUpdate);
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
