// Keeps a top-level window where the user left it while the program hides it and shows it again
// (the main window, for the mini player, the preferences and the add-media window).
//
// A window whose place the program never set is placed by the window manager each time it is
// mapped, so a window hidden and shown again lands wherever the manager's placement puts it,
// not where the user had it. At each hide this remembers the window's place (its frame's top
// left corner, as pos() reads it) and at the next show sets it before the window is mapped, so
// the manager is told to keep it there.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

class KeptPlace : public QObject {
public:
    explicit KeptPlace(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QPoint place_;
    bool known_ = false;
};
