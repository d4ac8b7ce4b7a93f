#include "skin/KeptPlace.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

KeptPlace::KeptPlace(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool KeptPlace::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    // A minimised window keeps its place by itself; its hide says nothing of where it was.
    if (event->type() == QEvent::Hide && !window_->isMinimized()) {
        place_ = window_->pos();
        known_ = true;
    } else if (event->type() == QEvent::Show && known_) {
        // Asked before the window is mapped, and once more just after: a window manager that
        // places every newly mapped window by its own rule handles the map first and then the
        // request to move, which it honours for a managed window.
        window_->move(place_);
        QTimer::singleShot(0, this, [this] {
            if (window_->isVisible() && window_->windowHandle())
                window_->windowHandle()->setFramePosition(place_);
        });
    }
    return false;
}
