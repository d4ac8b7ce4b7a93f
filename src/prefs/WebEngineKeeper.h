// The web engine behind the preferences window's views, kept only while the window is in use. It
// is started when the window is shown, and let go once the window has been hidden for a while,
// so that a player whose preferences are never opened runs no web engine at all, and one whose
// preferences were closed gives its memory back. Let go, the panes keep their addresses: the
// next start makes new views, which load them again.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QString;
class WebPane;
class WebViewMaker;

class WebEngineKeeper {
public:
    // Starts the engine and gives the maker of its views, or nullptr and why not.
    using Load = std::function<std::unique_ptr<WebViewMaker>(QString* problem)>;
    // How long the window stays hidden before the engine is let go: long enough that the user
    // going back and forth between the windows does not wait for the engine each time.
    static constexpr std::chrono::milliseconds kEndAfterHidden{60000};

    explicit WebEngineKeeper(std::vector<WebPane*> panes);
    ~WebEngineKeeper();

    void SetLoad(Load load) { load_ = std::move(load); }
    void SetEndAfterHidden(std::chrono::milliseconds wait) { endTimer_.setInterval(wait); }

    // Gives the panes their views, starting the engine, unless that is done; the panes of an
    // engine that cannot start show why.
    void Start();
    // The window is shown: the engine is started, or kept if it was to end.
    void WindowShown();
    // The window is hidden: an engine that was started ends after the wait.
    void WindowHidden();

private:
    void End();

    const std::vector<WebPane*> panes_;
    Load load_;
    std::unique_ptr<WebViewMaker> maker_;
    QTimer endTimer_;
    bool started_ = false;
};
