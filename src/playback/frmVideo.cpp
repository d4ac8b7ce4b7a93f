/*
 * The video window's own side: it builds a black window whose native id exists from the start,
 * closes it by hiding it and resetting the main window's video state, places it in twips with the
 * frame counted, and lays the media device's picture and the picture label over its whole inner
 * area. Unload guards against nested calls with unloading_, then Form_Unload either stops a
 * library video through the stop button or closes a background alias. Place and MoveTwips record
 * where the program put the frame, so MovedByUser can tell a user's drag from the program's own
 * moves.
 */
#include "playback/frmVideo.h"

#include "skin/ListBox.h"
#include "skin/SkinAccess.h"
#include "skin/SkinImage.h"
#include "skin/frmPlayer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>

frmVideo::frmVideo(frmPlayer& player) : player_(player) {
    setObjectName(QStringLiteral("frmVideo"));
    setWindowTitle(QStringLiteral("Jukora - Video"));
    // The object outlives every close, so the main window's pointer to it stays usable for the
    // next video.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    // The frame is not known yet, so this first size is only a start: Place subtracts the frame
    // later.
    resize(ToPixels(kPinnedWidth), ToPixels(kPinnedHeight));
    imgPic = new QLabel(this);
    imgPic->setObjectName(QStringLiteral("imgPic"));
    imgPic->setScaledContents(true);
    imgPic->hide();
    MakeAccessible(this);
    // The media service draws into this window by its id: it must exist before the first open.
    winId();
}

void frmVideo::Unload() {
    // A call made while Form_Unload is still running returns at once instead of resetting twice.
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    hide();
    Form_Unload();
    // loaded_ is cleared only after the reset, so during Form_Unload the window still counts as
    // loaded.
    loaded_ = false;
    unloading_ = false;
}

void frmVideo::Form_Unload() {
    frmPlayer& p = player_;
    // A background visual is one playing from "Other" while no library video is flagged.
    const bool background = p.state.PlayingOther && !p.state.videofile;
    p.state.PlayingOther = false;
    if (p.state.videofile)
        p.imgStopOver_Click();
    else if (background) // hidden, it would go on decoding for no one
        video::CloseDevice(p.media, p.state.AliasName);
    p.PlacePlayLists(4545);
    // With firstvideo set, the next PlayVideoFile shows the window and places it again.
    p.state.firstvideo = true;
}

void frmVideo::closeEvent(QCloseEvent* event) {
    event->ignore(); // the native window stays; only its unload runs
    Unload();
}

bool frmVideo::IsNormalState() const {
    return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void frmVideo::ShowNormal() {
    // Only the minimised and maximised bits are cleared: a full-screen state stays.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void frmVideo::Place(int left, int top, int width, int height) {
    // The frame the window manager puts around the window is part of its size.
    const QSize frame = frameGeometry().size() - size();
    // If the frame adds 16 pixels across, the inner width is ToPixels(width) minus 16, so the
    // whole frame is as wide as the twips say.
    const QSize size(ToPixels(width) - frame.width(), ToPixels(height) - frame.height());
    if (this->size() != size)
        resize(size);
    MoveTwips(left, top);
}

void frmVideo::MoveTwips(int left, int top) {
    const QPoint place(ToPixels(left), ToPixels(top));
    if (pos() != place)
        move(place);
    // Recorded even when no move was needed, so MovedByUser measures from the program's latest
    // placing.
    placedAt_ = place;
}

bool frmVideo::MovedByUser() const {
    // (-1, -1) means never placed; an offset of (1, 1) sums to 2 and is not a move, while (2, 1)
    // is.
    return isVisible() && placedAt_ != QPoint(-1, -1) && (pos() - placedAt_).manhattanLength() > 2;
}

int frmVideo::LeftTwips() const {
    return ToTwips(x());
}

int frmVideo::TopTwips() const {
    return ToTwips(y());
}

int frmVideo::WidthTwips() const {
    return ToTwips(frameGeometry().width());
}

int frmVideo::HeightTwips() const {
    return ToTwips(frameGeometry().height());
}

void frmVideo::theresize() {
    qint32 w = width(), h = height();
    video::PutDeviceWindow(player_.media, static_cast<qint32>(winId()), player_.state.AliasName, 0,
                           0, w, h);
    imgPic->setGeometry(0, 0, width(), height());
}

bool frmVideo::ShowPicture(const QString& path) {
    QPixmap picture;
    if (!picture.load(path))
        return false;
    imgPic->setPixmap(picture);
    imgPic->setGeometry(0, 0, width(), height());
    imgPic->show();
    return true;
}

void frmVideo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // After Unload a resize leaves the device alone until the window is loaded again.
    if (loaded_)
        theresize();
}
