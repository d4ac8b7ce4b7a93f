/*
 * Ties the panes' views to one engine lifetime. Start loads the engine once and either attaches
 * every pane to the maker or shows the problem on each. Hiding arms a single-shot timer whose
 * expiry detaches the panes and drops the maker, and showing the window again cancels it.
 */
#include "prefs/WebEngineKeeper.h"

#include "prefs/WebPane.h"
#include "prefs/WebView.h"

WebEngineKeeper::WebEngineKeeper(std::vector<WebPane*> panes) : panes_(std::move(panes)) {
    endTimer_.setSingleShot(true);
    endTimer_.setInterval(kEndAfterHidden);
    QObject::connect(&endTimer_, &QTimer::timeout, [this] { End(); });
}

WebEngineKeeper::~WebEngineKeeper() = default;

void WebEngineKeeper::Start() {
    // With no load function set nothing happens and started_ stays false, so a later call can
    // still start.
    if (started_ || !load_)
        return;
    started_ = true;
    QString problem;
    maker_ = load_(&problem);
    for (WebPane* pane : panes_) {
        if (maker_)
            pane->Attach(*maker_);
        else
            pane->ShowUnavailable(problem);
    }
}

void WebEngineKeeper::WindowShown() {
    endTimer_.stop();
    Start();
}

void WebEngineKeeper::WindowHidden() {
    if (started_)
        endTimer_.start();
}

void WebEngineKeeper::End() {
    // The views go before their engine, so that none is left drawing for an engine that ended.
    for (WebPane* pane : panes_)
        pane->Detach();
    maker_.reset();
    started_ = false;
}
