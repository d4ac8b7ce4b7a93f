// A skinned button for the keyboard and for assistive technology. Each image of a pair (the
// normal image and its Over image) is a SkinButton; at most one of a pair is shown, so the pair is
// one button: the shown image takes the focus with Tab (a hidden one is never in the Tab order),
// and Space or Enter on it does what the mouse does, the hover that lights the pair and then the
// click on the Over image. The mouse never gives it the focus, so the hover scheme is unchanged.
//
// When the focused image is hidden (the pair lights up, Play turns into Pause, a toggle shows its
// other half), the focus passes to the image that is shown in its place, so the keyboard user
// stays on the same button.
#pragma once

#include "skin/SkinImage.h"

#include <QPointer>

class SkinButton : public SkinImage {
    Q_OBJECT
public:
    SkinButton(QWidget* parent, const QString& name, const QRect& twips, const QColor& face,
               const QString& tooltip = QString());

    // The other image of the pair: the Over image of a normal image and the reverse. An image
    // without partner (a check box drawn as two images) is clicked itself.
    void SetPartner(SkinButton* partner) { partner_ = partner; }
    SkinButton* Partner() const { return partner_; }
    bool IsOverImage() const;
    // The object name of the pair (the normal image's), which names the button.
    QString PairName() const;

    // Space, Enter or an assistive technology's "press": the hover, then the click.
    void Press();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The shown image at this place in the window: the partner, or another pair's image (the
    // other half of a toggle, Pause in place of Play).
    SkinButton* ShownInPlace() const;
    QPointer<SkinButton> partner_;
};
