#include "prefs/WebPane.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

WebPane::WebPane(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebPane::Navigate(const QString& address) {
    address_ = address;
    if (browserButton_)
        browserButton_->setEnabled(address_.startsWith(QLatin1String("http")));
    if (view_)
        view_->Navigate(address);
}

void WebPane::Attach(WebViewMaker& maker) {
    if (view_)
        return;
    const WebViewMaker::Made made = maker.Make(this);
    if (!made.view || !made.widget) {
        ShowUnavailable(QStringLiteral("the web view could not be made"));
        return;
    }
    delete notice_;
    notice_ = nullptr;
    delete browserButton_;
    browserButton_ = nullptr;
    view_ = made.view;
    viewWidget_ = made.widget;
    layout()->addWidget(made.widget);
    if (!address_.isEmpty())
        view_->Navigate(address_);
}

void WebPane::Detach() {
    delete viewWidget_;
    viewWidget_ = nullptr;
    view_ = nullptr;
}

void WebPane::ShowUnavailable(const QString& problem) {
    if (viewWidget_) { // the view can show no more pages: it gives way to the notice
        viewWidget_->hide();
        viewWidget_->deleteLater();
        viewWidget_ = nullptr;
        view_ = nullptr;
    }
    if (!notice_) {
        notice_ = new QLabel(this);
        notice_->setWordWrap(true);
        notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout()->addWidget(notice_);
        // The page itself can still be read: in the user's browser (xdg-open), at whatever
        // address the pane has been sent to by the time of the click.
        browserButton_ =
            new QPushButton(QStringLiteral("Open this page in your web browser"), this);
        browserButton_->setObjectName(QStringLiteral("cmdOpenInBrowser"));
        connect(browserButton_, &QPushButton::clicked, this,
                [this] { QDesktopServices::openUrl(QUrl(address_)); });
        layout()->addWidget(browserButton_);
        static_cast<QVBoxLayout*>(layout())->addStretch();
    }
    browserButton_->setEnabled(address_.startsWith(QLatin1String("http")));
    notice_->setText(QStringLiteral("Web pages cannot be shown here: %1.").arg(problem));
}

QString WebPane::Notice() const {
    return notice_ ? notice_->text() : QString();
}
