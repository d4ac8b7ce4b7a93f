// How the skinned windows read for the keyboard and for assistive technology (screen readers,
// through the toolkit's bridge to the desktop's accessibility bus):
// - a skinned button (SkinButton) is one push button, toggle button or check box with a short
//   name and its tooltip as description, and "press" runs its click;
// - a SkinSlider makes a skinned track (the progress bar, the speed track, the volume gauge) a
//   slider with value, minimum and maximum, moved by the arrow, page, Home and End keys;
// - a skin image that is only art (backgrounds, the gauge's fill) is filler, never an image
//   without a name;
// - lists and text boxes carry the names of their captions (NameControls);
// - the focused button or slider wears a ring in the skin's accent colour.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Puts the above in place for the whole program; safe to call again.
void InstallSkinAccess();

// Names the window's lists, drop-downs and text boxes and sets its Tab order, from tables by the
// window's and the controls' object names. Each window calls it once its controls are made.
void MakeAccessible(QWidget* window);

class SkinSlider : public QObject {
    Q_OBJECT
public:
    struct Range {
        double minimum = 0, maximum = 0;
        double step = 1; // Left/Right, Up/Down
        double page = 1; // Page Up/Page Down
    };
    // `set` runs what a click at that place of the track runs; values it gets lie in the range.
    SkinSlider(QWidget* track, const QString& name, std::function<double()> value,
               std::function<Range()> range, std::function<void(double)> set);

    double Value() const { return value_(); }
    Range Limits() const { return range_(); }
    void SetValue(double value);
    // The slider made of `widget`, if any.
    static SkinSlider* Of(const QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandlesKey(int key) const;
    QWidget* track_;
    std::function<double()> value_;
    std::function<Range()> range_;
    std::function<void(double)> set_;
};
