/*
 * Gives the skin's drawn controls accessible names, roles, states and actions, a focus ring and a
 * Tab order, all looked up in tables by the window's and the control's object names. A factory,
 * installed once, builds an interface by widget kind: ButtonAccess for a SkinButton, SliderAccess
 * for a widget that holds a SkinSlider child, ArtAccess for pictures and controls marked as art,
 * and a window interface for marked windows. MakeAccessible, called per window, marks the window,
 * sets names, descriptions and label buddies, marks the art and chains the Tab order. SkinSlider
 * makes a widget a slider that the keyboard moves, through callbacks for the value, the range and
 * the setter, and reports each change.
 */
#include "skin/SkinAccess.h"

#include "skin/SkinButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
// The property MakeAccessible sets on each window it prepares; SkinFactory gives only such windows
// the window role.
const char* const kSkinWindow = "skinWindow";

// Toggle and Check report a checked state; only Check changes the role, to a check box.
enum class Kind { Push, Toggle, Check };

// A button's short name and kind, by its window and the object name of its pair. A toggle is
// drawn as two pairs at one place, one per state; `on` tells which state this pair shows.
struct ButtonName {
    const char* window;
    const char* pair;
    const char* name;
    Kind kind = Kind::Push;
    bool on = false;
    const char* description = nullptr; // where the button has no tooltip
};
// Looked up by window and pair, first match first. A toggle takes two rows with one name:
// imgnorepeat (on false) and imgrepeat (on true) both read "Repeat one track", and only the
// imgrepeat pair reports itself checked.
constexpr ButtonName kButtons[] = {
    {"frmPlayer", "imgFiles", "Add files"},
    {"frmPlayer", "imgNew", "New playlist"},
    {"frmPlayer", "imgEdit", "Edit playlist"},
    {"frmPlayer", "imgnorepeat", "Repeat one track", Kind::Toggle, false},
    {"frmPlayer", "imgrepeat", "Repeat one track", Kind::Toggle, true},
    {"frmPlayer", "imgInfo", "Preferences"},
    {"frmPlayer", "imgSkin", "Mini player", Kind::Push, false, "switch to the mini player"},
    {"frmPlayer", "imgBrowse", "Show or hide artists"},
    {"frmPlayer", "imgCue", "Cue song"},
    {"frmPlayer", "imgAdd", "Add to playlist"},
    {"frmPlayer", "imgDelete", "Remove from playlist"},
    {"frmPlayer", "imgVid", "Background video"},
    {"frmPlayer", "imgSeperate", "Separate video from player", Kind::Toggle, false},
    {"frmPlayer", "imgNoSeperate", "Separate video from player", Kind::Toggle, true},
    {"frmPlayer", "imgNoRepeatVid", "Repeat one video", Kind::Toggle, false},
    {"frmPlayer", "imgRepeatVid", "Repeat one video", Kind::Toggle, true},
    {"frmPlayer", "imgUnCue", "Un-cue song"},
    {"frmPlayer", "imgPlay", "Play"},
    {"frmPlayer", "imgPause", "Pause"},
    {"frmPlayer", "imgStop", "Stop"},
    {"frmPlayer", "imgVolDown", "Volume down"},
    {"frmPlayer", "imgVolUp", "Volume up"},
    {"frmPlayer", "imgOk", "Confirm add"},
    {"frmPlayer", "imgBack", "Cancel add"},
    {"frmPlayer", "imgRename", "Rename playlist"},
    {"frmPlayer", "imgRenameTrack", "Rename artist and title"},
    {"frmPlayer", "imgDeletePlayList", "Delete playlist"},
    {"frmPlayer", "imgSave", "Save playlist"},
    {"frmPlayer", "imgEditBack", "Done"},
    {"frmSkin", "imgPlay", "Play", Kind::Push, false, "play"},
    {"frmSkin", "imgPause", "Pause", Kind::Push, false, "pause"},
    {"frmSkin", "imgStop", "Stop", Kind::Push, false, "stop"},
    {"frmSkin", "imgFullScreen", "Normal view", Kind::Push, false, "back to normal view"},
    {"frmAdd", "imgAdd", "Add file"},
    {"frmAdd", "imgAddAll", "Add folder"},
    {"frmAdd", "imgBack", "Back"},
    {"frmAdd", "imgCheck", "Hide this dialog after adding a folder", Kind::Check, false},
    {"frmAdd", "imgCheckChecked", "Hide this dialog after adding a folder", Kind::Check, true},
};

// On Linux the toolkit reads a drop-down's name as its text and its label from its caption (the
// label whose buddy it is), so drop-downs name their caption; those without one carry their name
// as description.
struct ControlName {
    const char* window;
    const char* control;
    const char* name;
    const char* description = nullptr;
    const char* caption = nullptr; // the label's object name
};
// A null name leaves the control's name as it is and sets only its description, as for
// lblRunningTime. A control that the window does not hold is passed over.
constexpr ControlName kControls[] = {
    {"frmPlayer", "txtSearch", "Search"},
    {"frmPlayer", "lstPlayLists", "Playlists"},
    {"frmPlayer", "lstArtist", "Artists"},
    {"frmPlayer", "lstTracks", "Tracks", "Enter plays the selected track"},
    {"frmPlayer", "lstCuedSongs", "Cued songs"},
    {"frmPlayer", "File1", "Background videos"},
    {"frmPlayer", "cmbArtist", "Artist", nullptr, "Label1"},
    {"frmPlayer", "txtSongToAdd", "Title"},
    {"frmPlayer", "lstAddToPlaylist", "Add to playlist"},
    {"frmPlayer", "lstEditPlayList", "Edit playlist"},
    {"frmPlayer", "txtRename", "Rename"},
    {"frmPlayer", "lstEditPlayListTracks", "Edit tracks"},
    {"frmPlayer", "txtEditArtist", "Artist"},
    {"frmPlayer", "txtEditTitle", "Title"},
    {"frmPlayer", "lblRunningTime", nullptr, "running time"},
    {"frmPlayer", "picTrackTitle", nullptr, "now playing"},
    {"frmSkin", "cmbPlayLists", "Playlists", nullptr, "Label1"},
    {"frmSkin", "cmbArtists", "Artists", nullptr, "Label2"},
    {"frmSkin", "cmbTracks", "Tracks", nullptr, "Label3"},
    {"frmAdd", "Drive1", "Drive", "drive"},
    {"frmAdd", "Dir1", "Folders"},
    {"frmAdd", "File1", "Files"},
    {"frmAdd", "cmbPattern", "File types", "file types"},
    {"frmAdd", "progress", "Import progress"},
    {"frmInfo", "webPlaylists", "Playlists page"},
    {"frmInfo", "webInterest", "Interest page"},
    {"frmInfo", "webUpdates", "Updates page"},
    {"frmVideo", "imgPic", "Video"},
};

// The order Tab takes through a window: in the main window the top row, the panels over the
// lists, the lists, the side column, the video buttons, the cue row and the transport. A window's
// first control has the focus when it opens (the main window's search box), so the top row's
// buttons before it close the round.
struct TabOrder {
    const char* window;
    // Slots after the last name are null, as aggregate initialisation fills them, so every order
    // ends there.
    const char* controls[80]; // ends at the first null
};
// Each "Over" drawing follows its button, and a name the window does not hold is passed over, so
// one list can name both of a toggle's pairs.
constexpr TabOrder kTabOrders[] = {
    {"frmPlayer",
     {"txtSearch",
      "imgSkin",
      "imgSkinOver",
      "cmbArtist",
      "txtSongToAdd",
      "lstAddToPlaylist",
      "imgOk",
      "imgOkOver",
      "imgBack",
      "imgBackOver",
      "lstEditPlayList",
      "imgRename",
      "imgRenameOver",
      "imgDeletePlayList",
      "imgDeletePlayListOver",
      "imgSave",
      "imgSaveOver",
      "txtRename",
      "txtEditArtist",
      "txtEditTitle",
      "lstEditPlayListTracks",
      "imgRenameTrack",
      "imgRenameTrackOver",
      "imgEditBack",
      "imgEditBackOver",
      "lstPlayLists",
      "lstArtist",
      "lstTracks",
      "imgBrowse",
      "imgBrowseOver",
      "imgCue",
      "imgCueOver",
      "imgAdd",
      "imgAddOver",
      "imgDelete",
      "imgDeleteOver",
      "File1",
      "imgVid",
      "imgVidOver",
      "imgSeperate",
      "imgSeperateOver",
      "imgNoSeperate",
      "imgNoSeperateOver",
      "imgNoRepeatVid",
      "imgNoRepeatVidOver",
      "imgRepeatVid",
      "imgRepeatVidOver",
      "lstCuedSongs",
      "imgUnCue",
      "imgUnCueOver",
      "imgPlay",
      "imgPlayOver",
      "imgPause",
      "imgPauseOver",
      "imgStop",
      "imgStopOver",
      "picSpeed",
      "imgVolDown",
      "imgVolDownOver",
      "lblVol",
      "imgVolUp",
      "imgVolUpOver",
      "picSongProgress",
      "imgFiles",
      "imgFilesOver",
      "imgNew",
      "imgNewOver",
      "imgEdit",
      "imgEditOver",
      "imgnorepeat",
      "imgnorepeatOver",
      "imgrepeat",
      "imgrepeatOver",
      "imgInfo",
      "imgInfoOver"}},
    {"frmSkin",
     {"cmbPlayLists", "cmbArtists", "imgFullScreen", "imgFullScreenOver", "cmbTracks", "imgPlay",
      "imgPlayOver", "imgPause", "imgPauseOver", "imgStop", "imgStopOver"}},
    {"frmAdd",
     {"Drive1", "Dir1", "File1", "cmbPattern", "imgAdd", "imgAddOver", "imgAddAll", "imgAddAllOver",
      "imgBack", "imgBackOver", "imgCheck", "imgCheckChecked"}},
};

// Controls that are drawing only (the splitter's grip is dragged with the mouse).
constexpr ControlName kArt[] = {
    {"frmPlayer", "lblSlider", nullptr},
};

// Null when the button is not listed; the callers then fall back on the button's tooltip.
const ButtonName* NameOf(const SkinButton* button) {
    const QWidget* window = button->window();
    const QString pair = button->PairName();
    for (const ButtonName& entry : kButtons)
        if (window->objectName() == QLatin1String(entry.window) &&
            pair == QLatin1String(entry.pair))
            return &entry;
    return nullptr;
}

// Tooltips end with the keys in brackets; the description keeps them.
QString FirstUpper(QString text) {
    // An empty text comes back empty; "stop" comes back "Stop".
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The role is fixed at creation from the table and entry_ is looked up once.
class ButtonAccess : public QAccessibleWidget {
public:
    explicit ButtonAccess(SkinButton* button)
        : QAccessibleWidget(button, RoleOf(button)), entry_(NameOf(button)) {}

    QString text(QAccessible::Text t) const override {
        const SkinButton* b = button();
        switch (t) {
        case QAccessible::Name:
            // A name set on the widget comes first, then the table's, then the tooltip cut at "
            // (": "pause (P)" gives "Pause".
            if (!b->accessibleName().isEmpty())
                return b->accessibleName();
            if (entry_)
                return QString::fromUtf8(entry_->name);
            return FirstUpper(b->toolTip().section(QLatin1String(" ("), 0, 0));
        case QAccessible::Description:
            // The whole tooltip, brackets and all, or the table's description, or empty text.
            if (!b->toolTip().isEmpty())
                return b->toolTip();
            return entry_ && entry_->description ? QString::fromUtf8(entry_->description)
                                                 : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Each state of a toggle is a separate pair drawn at one place, so checked is the fixed
        // `on` of the pair this interface is on.
        if (entry_ && entry_->kind != Kind::Push) {
            s.checkable = true;
            s.checked = entry_->on;
        }
        return s;
    }
    QStringList actionNames() const override {
        // The press or toggle action comes first, ahead of the base class's actions.
        return QStringList{entry_ && entry_->kind != Kind::Push ? toggleAction() : pressAction()}
               << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Both actions run the button's Press.
        if (action == pressAction() || action == toggleAction())
            button()->Press();
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        // Both actions are bound to Space.
        if (action == pressAction() || action == toggleAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    // Static, so that it can run in the base-class initialiser, before entry_ is set.
    static QAccessible::Role RoleOf(const SkinButton* button) {
        const ButtonName* entry = NameOf(button);
        return entry && entry->kind == Kind::Check ? QAccessible::CheckBox : QAccessible::Button;
    }
    // widget() is the SkinButton given to the constructor.
    SkinButton* button() const { return static_cast<SkinButton*>(widget()); }
    const ButtonName* entry_;
};

// The interface sits on the track widget and reads its value through the SkinSlider; the QPointer
// makes every value read 0 once the slider object is destroyed.
class SliderAccess : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    SliderAccess(QWidget* track, SkinSlider* slider)
        : QAccessibleWidget(track, QAccessible::Slider), slider_(slider) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The thumb and the fill are the slider's drawing, not parts of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value && slider_)
            return QString::number(slider_->Value(), 'g', 6);
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider_ ? slider_->Value() : 0.0; }
    void setCurrentValue(const QVariant& value) override {
        // Goes through SetValue, which clamps the value and reports the change.
        if (slider_)
            slider_->SetValue(value.toDouble());
    }
    QVariant maximumValue() const override { return slider_ ? slider_->Limits().maximum : 0.0; }
    QVariant minimumValue() const override { return slider_ ? slider_->Limits().minimum : 0.0; }
    QVariant minimumStepSize() const override { return slider_ ? slider_->Limits().step : 0.0; }

private:
    QPointer<SkinSlider> slider_;
};

// Art only: reads as filler, which screen readers pass over.
class ArtAccess : public QAccessibleWidget {
public:
    // Filler with no children: the art's drawing is not read.
    explicit ArtAccess(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Whitespace) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* SkinFactory(const QString&, QObject* object) {
    // Order matters: a button is a button before anything else, then a slider track, then art.
    // Returning null leaves the widget to Qt's own interfaces.
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* button = qobject_cast<SkinButton*>(widget))
        return new ButtonAccess(button);
    if (SkinSlider* slider = SkinSlider::Of(widget))
        return new SliderAccess(widget, slider);
    if (qobject_cast<SkinImage*>(widget) || widget->property("skinArt").toBool())
        return new ArtAccess(widget);
    // The player's own windows are plain widgets, which would read as filler: they are windows.
    if (widget->isWindow() && widget->metaObject()->superClass() == &QWidget::staticMetaObject &&
        widget->property(kSkinWindow).toBool())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// The ring round the focused button or slider: the skin's accent colour, lightened so that it
// stands out from the dark background as well as from the art.
class SkinFocusRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = qApp->palette().color(QPalette::Highlight);
        // The focused widget's own highlight colour, or the application's when none is set;
        // lighter(220) multiplies its brightness by 2.2.
        QColor ring = widget() ? widget()->palette().color(QPalette::Highlight) : accent;
        ring = ring.lighter(220);
        QPen pen(ring, 2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 pixel, so that the 2-pixel pen fits inside the frame.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

bool WearsRing(const QWidget* widget) {
    // Only buttons and slider tracks get the ring.
    return widget && (qobject_cast<const SkinButton*>(widget) || SkinSlider::Of(widget));
}

void FollowFocus(QWidget*, QWidget* now) {
    // One ring for the whole program. It is made with the first ringed widget's parent as its
    // parent; if that parent is destroyed the QPointer turns null and the next focus makes a new
    // ring. Focus moving elsewhere detaches the ring rather than deleting it.
    static QPointer<SkinFocusRing> ring;
    if (!WearsRing(now)) {
        if (ring)
            ring->setWidget(nullptr);
        return;
    }
    if (!ring)
        ring = new SkinFocusRing(now->parentWidget());
    ring->setWidget(now);
    ring->show();
}
} // namespace

void InstallSkinAccess() {
    // Runs once; without an application object it does nothing and leaves installed false, so a
    // later call still installs.
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(SkinFactory);
    QObject::connect(qApp, &QApplication::focusChanged, qApp, FollowFocus);
}

// Matched by object name, so the window and its controls need their object names before this runs;
// calling it again sets the same values again.
void MakeAccessible(QWidget* window) {
    InstallSkinAccess();
    window->setProperty(kSkinWindow, true);
    for (const ControlName& entry : kControls) {
        if (window->objectName() != QLatin1String(entry.window))
            continue;
        auto* control = window->findChild<QWidget*>(QLatin1String(entry.control));
        if (!control)
            continue;
        if (entry.name)
            control->setAccessibleName(QString::fromUtf8(entry.name));
        if (entry.description)
            control->setAccessibleDescription(QString::fromUtf8(entry.description));
        if (entry.caption)
            if (auto* label = window->findChild<QLabel*>(QLatin1String(entry.caption)))
                label->setBuddy(control);
    }
    // The factory reads this property to give the control the filler role.
    for (const ControlName& entry : kArt)
        if (window->objectName() == QLatin1String(entry.window))
            if (auto* art = window->findChild<QWidget*>(QLatin1String(entry.control)))
                art->setProperty("skinArt", true);
    for (const TabOrder& order : kTabOrders) {
        if (window->objectName() != QLatin1String(order.window))
            continue;
        // Tab passes over hidden controls and those that take no focus (yet), so every control
        // of the window's order is chained.
        QWidget* previous = nullptr;
        for (const char* name : order.controls) {
            if (!name)
                break;
            // A missing control is skipped and the chain goes on from the last control found: A,
            // missing B, C chains A to C.
            auto* control = window->findChild<QWidget*>(QLatin1String(name));
            if (!control)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

SkinSlider::SkinSlider(QWidget* track, const QString& name, std::function<double()> value,
                       std::function<Range()> range, std::function<void(double)> set)
    : QObject(track), track_(track), value_(std::move(value)), range_(std::move(range)),
      set_(std::move(set)) {
    // A fixed object name and the track as parent let Of find this object; TabFocus lets Tab reach
    // the track but a click does not focus it.
    setObjectName(QStringLiteral("skinSlider"));
    track->setAccessibleName(name);
    track->setFocusPolicy(Qt::TabFocus);
    track->installEventFilter(this);
    InstallSkinAccess();
}

SkinSlider* SkinSlider::Of(const QObject* widget) {
    // Direct children only, so a window that holds slider tracks is not taken for a slider itself.
    return widget ? widget->findChild<SkinSlider*>(QStringLiteral("skinSlider"),
                                                   Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void SkinSlider::SetValue(double value) {
    // A reversed range or NaN changes nothing. With range 0 to 100, 105 sets 100; the value
    // reported is read back through value_, so it is what the setter kept.
    const Range r = range_();
    if (r.maximum < r.minimum || std::isnan(value))
        return;
    set_(std::clamp(value, r.minimum, r.maximum));
    QAccessibleValueChangeEvent changed(track_, value_());
    QAccessible::updateAccessibility(&changed);
}

bool SkinSlider::HandlesKey(int key) const {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool SkinSlider::eventFilter(QObject* watched, QEvent* e) {
    // Only plain key presses and shortcut checks on the track are handled.
    if (watched != track_ ||
        (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // The keypad flag is dropped so the number pad's arrows work; any other modifier, as with
    // Shift+Left, leaves the key to the window's shortcuts.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier || !HandlesKey(key->key()))
        return false;
    // The keys move the slider rather than run the window's shortcuts (Left/Right seek).
    e->accept();
    // Accepting the shortcut check makes the key come back as a key press to the track.
    if (e->type() == QEvent::ShortcutOverride)
        return true;
    const Range r = range_();
    const double now = value_();
    // With value 40, step 5 and page 20: Left gives 35, PageUp 60; at 98 with maximum 100, Right
    // clamps to 100.
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        SetValue(now - r.step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        SetValue(now + r.step);
        break;
    case Qt::Key_PageDown:
        SetValue(now - r.page);
        break;
    case Qt::Key_PageUp:
        SetValue(now + r.page);
        break;
    case Qt::Key_Home:
        SetValue(r.minimum);
        break;
    case Qt::Key_End:
        SetValue(r.maximum);
        break;
    default:
        break;
    }
    // The track never handles these keys itself.
    return true;
}
