#include "skin/SkinButton.h"

#include "skin/SkinAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
// The keys that press a focused button.
bool IsActivationKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Select;
}
} // namespace

SkinButton::SkinButton(QWidget* parent, const QString& name, const QRect& twips, const QColor& face,
                       const QString& tooltip)
    : SkinImage(parent, name, twips, face, tooltip) {
    setFocusPolicy(Qt::TabFocus);
    InstallSkinAccess();
}

bool SkinButton::IsOverImage() const {
    return partner_ && objectName().endsWith(QLatin1String("Over"));
}

QString SkinButton::PairName() const {
    return IsOverImage() ? partner_->objectName() : objectName();
}

void SkinButton::Press() {
    if (!partner_) {
        emit clicked();
        return;
    }
    if (IsOverImage()) {
        emit clicked();
        return;
    }
    // The window's hover handler lights the pair (or, where the mouse could not light it, leaves
    // it as it is, and then a click could not reach the Over image either).
    const QPointer<SkinButton> over = partner_;
    emit mouseMoved();
    if (over && over->isVisible())
        emit over->clicked();
}

bool SkinButton::event(QEvent* e) {
    // The keys that press the button are the button's, not the window's shortcuts (Space plays).
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (IsActivationKey(key->key())) {
                e->accept();
                return true;
            }
        }
    }
    return SkinImage::event(e);
}

void SkinButton::keyPressEvent(QKeyEvent* e) {
    if (IsActivationKey(e->key()) && !e->isAutoRepeat()) {
        Press();
        return;
    }
    SkinImage::keyPressEvent(e);
}

SkinButton* SkinButton::ShownInPlace() const {
    if (partner_ && partner_->isVisible())
        return partner_;
    if (!parentWidget())
        return nullptr;
    const QRect place = geometry();
    for (auto* other :
         parentWidget()->findChildren<SkinButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this && other->isVisible() && other->geometry() == place)
            return other;
    return nullptr;
}

void SkinButton::hideEvent(QHideEvent* e) {
    SkinImage::hideEvent(e);
    if (!hasFocus())
        return;
    if (SkinButton* shown = ShownInPlace()) {
        shown->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The image for this place may be shown just after (a pair restores its normal image after
    // hiding the Over image): look again once the handler that hides this one has finished.
    const QPointer<SkinButton> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self || self->isVisible())
            return;
        if (SkinButton* shown = self->ShownInPlace())
            shown->setFocus(Qt::OtherFocusReason);
    });
}

// Leaving a lit button with Tab puts it back as the mouse leaving it does.
void SkinButton::focusOutEvent(QFocusEvent* e) {
    SkinImage::focusOutEvent(e);
    const bool byKey = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                       e->reason() == Qt::ShortcutFocusReason;
    if (byKey && IsOverImage() && isVisible()) {
        partner_->show();
        hide();
    }
}
