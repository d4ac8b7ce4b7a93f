/*
 * Keeps a list's texts in a model that grows at once but tells its views about new rows later, and
 * builds a list box and a drop-down on that model. An append adds to texts_ and queues one
 * zero-delay Sync per batch; Sync then announces every row past announced_ in a single insert. Any
 * change that needs view rows to match the texts (a sorted insert, a remove, a selection by index)
 * runs Sync first. ListBox wraps each change the program makes in a ProgramChange guard, so that
 * SelectionChanged emits Click only for the user's changes, and ComboList puts back a text set by
 * ShowText after each refill.
 */
#include "skin/ListBox.h"

#include "core/Decimal.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

// Views count only announced_ rows: texts appended since the last Sync stay out of sight until
// Sync emits their insert.
int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : announced_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= announced_ ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Line(index.row());
}

QString ListModel::Line(int row) const {
    // A null gap marks a plain list. Otherwise the line is number, gap and text: number 12, gap ".
    // " and text "Song" give "12. Song"; the 6 reserved covers "-32768", the longest qint16.
    if (gap_.isNull())
        return texts_.at(row);
    const QString& text = texts_.at(row);
    QString line;
    line.reserve(6 + gap_.size() + text.size());
    AppendDecimal(line, numbers_.at(static_cast<size_t>(row)));
    line.append(gap_);
    line.append(text);
    return line;
}

QStringList ListModel::Lines() const {
    // Plain lists hand back the stored list itself, which Qt shares instead of copying.
    if (gap_.isNull())
        return texts_;
    QStringList lines;
    lines.reserve(texts_.size());
    for (int row = 0; row < texts_.size(); ++row)
        lines.append(Line(row));
    return lines;
}

void ListModel::AppendNumbered(qint16 number, const QString& text) {
    // numbers_ stays index for index beside texts_; sorted insertion is asserted away, since it
    // would move texts without their numbers.
    Q_ASSERT(!gap_.isNull() && !less_);
    texts_.append(text);
    numbers_.push_back(number);
    ScheduleSync();
}

void ListModel::ScheduleSync() {
    // Only one timer is pending at a time, so a thousand appends in one pass of the event loop
    // cost one Sync and one rowsInserted.
    if (syncPending_)
        return;
    syncPending_ = true;
    QTimer::singleShot(0, this, &ListModel::Sync);
}

void ListModel::Append(const QString& text) {
    Q_ASSERT(gap_.isNull());
    // Sync first, so that every earlier row is announced before a row is inserted in the middle.
    // upper_bound puts a new text after those equal to it: with "a" and "c", "b" goes in at row 1,
    // and a second "a" lands after the first.
    if (less_) {
        Sync();
        const auto at = std::upper_bound(texts_.begin(), texts_.end(), text, less_);
        const int row = static_cast<int>(at - texts_.begin());
        beginInsertRows(QModelIndex(), row, row);
        texts_.insert(row, text);
        announced_ = static_cast<int>(texts_.size());
        endInsertRows();
        return;
    }
    texts_.append(text);
    ScheduleSync();
}

void ListModel::Append(const QStringList& texts) {
    Q_ASSERT(gap_.isNull());
    // A sorted list inserts one text at a time, each at its sorted place.
    if (less_) {
        for (const QString& text : texts)
            Append(text);
        return;
    }
    texts_.append(texts);
    ScheduleSync();
}

void ListModel::Sync() {
    // The flag is cleared first, so an append made later queues a new Sync. A queued timer that
    // fires after a direct Sync finds nothing new and returns; with 3 rows announced and 7 texts,
    // rows 3 to 6 are inserted.
    syncPending_ = false;
    const int count = static_cast<int>(texts_.size());
    if (count == announced_)
        return;
    beginInsertRows(QModelIndex(), announced_, count - 1);
    announced_ = count;
    endInsertRows();
}

void ListModel::Remove(int row) {
    // Sync first, so that the removed row and announced_ agree with what the views show.
    Sync();
    beginRemoveRows(QModelIndex(), row, row);
    texts_.removeAt(row);
    if (!gap_.isNull())
        numbers_.erase(numbers_.begin() + row);
    announced_ = static_cast<int>(texts_.size());
    endRemoveRows();
}

void ListModel::Clear() {
    // A Sync still queued afterwards finds 0 texts and 0 announced rows and does nothing.
    beginResetModel();
    texts_.clear();
    numbers_.clear();
    announced_ = 0;
    endResetModel();
}

void ListModel::Assign(const QStringList& texts) {
    Q_ASSERT(gap_.isNull());
    Replace(texts);
}

void ListModel::AssignNumbered(const QStringList& texts) {
    Q_ASSERT(!gap_.isNull());
    Replace(texts);
}

// Three texts in a numbered list get the numbers 1, 2 and 3. The reset announces every row, so no
// sync is owed.
void ListModel::Replace(const QStringList& texts) {
    beginResetModel();
    texts_ = texts;
    numbers_.clear();
    if (!gap_.isNull())
        for (qsizetype row = 0; row < texts.size(); ++row)
            numbers_.push_back(static_cast<qint16>(row + 1));
    announced_ = static_cast<int>(texts_.size());
    syncPending_ = false;
    endResetModel();
}

namespace {
// Marks a change made by the program, during which the list does not emit Click.
class ProgramChange {
public:
    // A depth rather than a flag, so guards can nest and Click stays off until the outermost guard
    // ends.
    explicit ProgramChange(int& depth) : depth_(depth) { ++depth_; }
    ~ProgramChange() { --depth_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    int& depth_;
};
} // namespace

ListBox::ListBox(QWidget* parent) : QListView(parent), model_(new ListModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { SelectionChanged(selected); });
    // A click on the entry that is already selected changes nothing, but is a click all the same.
    connect(this, &QListView::clicked, this, [this] {
        // If the press changed the selection, SelectionChanged has already emitted Click; this
        // covers only the press that changed nothing.
        if (!changedSincePress_)
            emit Click();
    });
    connect(this, &QListView::doubleClicked, this, &ListBox::DblClick);
}

void ListBox::SelectionChanged(const QItemSelection& selected) {
    // Clearing the selection emits nothing, as an empty selected set is skipped.
    changedSincePress_ = true;
    if (programChanges_ == 0 && !selected.isEmpty())
        emit Click();
}

void ListBox::mousePressEvent(QMouseEvent* event) {
    changedSincePress_ = false;
    QListView::mousePressEvent(event);
}

void ListBox::AddItem(const QString& text) {
    const ProgramChange change(programChanges_);
    model_->Append(text);
}

void ListBox::AddNumberedItem(qint16 number, const QString& text) {
    const ProgramChange change(programChanges_);
    model_->AppendNumbered(number, text);
}

void ListBox::AssignNumbered(const QStringList& texts) {
    const ProgramChange change(programChanges_);
    model_->AssignNumbered(texts);
}

void ListBox::AddItems(const QStringList& texts) {
    const ProgramChange change(programChanges_);
    model_->Append(texts);
}

void ListBox::RemoveItem(int index) {
    const ProgramChange change(programChanges_);
    model_->Remove(index);
}

void ListBox::Clear() {
    const ProgramChange change(programChanges_);
    model_->Clear();
}

int ListBox::ListIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // -1 when nothing is selected.
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::SetListIndex(int index) {
    const ProgramChange change(programChanges_);
    // Sync first, so that model_->index accepts a row appended but not yet announced; an index out
    // of range clears the selection.
    model_->Sync();
    if (index < 0 || index >= ListCount()) {
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(index));
}

QString ListBox::Text() const {
    const int index = ListIndex();
    return index >= 0 && index < ListCount() ? List(index) : QString();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    // Emitted before the view handles the key, so a handler still sees the selection the key is
    // about to move.
    emit KeyDown(event->key());
    QListView::keyPressEvent(event);
}

ComboList::ComboList(QWidget* parent) : QComboBox(parent), model_(new ListModel(this)) {
    setModel(model_);
    // An edit field that shows a text but takes no typing.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    // After the combo box's own handling of a refill, which selects the first entry.
    connect(model_, &QAbstractItemModel::modelReset, this, &ComboList::KeepShownText);
    // Also fires when a batch of appends is announced.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ComboList::KeepShownText);
    // A choice of the user's is what shows from then on.
    connect(this, &QComboBox::activated, this, [this] { shown_.clear(); });
}

void ComboList::ShowText(const QString& text) {
    shown_ = text;
    setEditText(text);
}

void ComboList::KeepShownText() {
    // An empty shown_ means no text is held.
    if (!shown_.isEmpty() && lineEdit()->text() != shown_)
        setEditText(shown_);
}

void ComboList::Clear() {
    model_->Clear();
}

void ComboList::SetListIndex(int index) {
    // Sync first, for the same reason as in ListBox; the edit field is emptied because the
    // editable combo box would otherwise keep the last text it showed.
    model_->Sync();
    setCurrentIndex(index >= 0 && index < ListCount() ? index : -1);
    if (currentIndex() < 0)
        setEditText(QString());
}
