// The real web views (the web host on Qt WebEngine) and the real player with them, on a virtual
// X display.
#include "prefs/WebEngineKeeper.h"
#include "prefs/WebEngineLoader.h"
#include "prefs/WebPane.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Sets an environment variable for one scope.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentSetting() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Waits up to `ms` in an event loop, as the program's, until `done` holds.
template <typename Done> bool RunEventsUntil(int ms, Done done) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// How many X windows lie directly inside the X window `window`.
int ChildWindows(WId window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return -1;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
        x11->connection(), xcb_query_tree(x11->connection(), static_cast<xcb_window_t>(window)),
        nullptr);
    if (!tree)
        return -1;
    const int children = xcb_query_tree_children_length(tree);
    std::free(tree);
    return children;
}

// The real host with one view in a window of the test's, loading a red local page.
class HostedPage : public testing::Test {
protected:
    void SetUp() override {
        QString problem;
        host = LoadWebEngine(&problem).release();
        ASSERT_NE(host, nullptr) << problem.toStdString();
        page = folder.File(QStringLiteral("page.html"));
        ASSERT_TRUE(WriteWholeFile(page, "<html><head><title>Jukora local page</title></head>"
                                         "<body style='background:#ff0000'></body></html>"));
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        made = host->Make(window.get());
        ASSERT_NE(made.view, nullptr);
        made.widget->setGeometry(0, 0, 400, 300);
        window->show();
        QObject::connect(host, &WebHost::PageLoaded, window.get(),
                         [this](int view, bool success, const QString& pageTitle) {
                             EXPECT_EQ(view, 0);
                             ++loads;
                             ok = success;
                             title = pageTitle;
                         });
        QObject::connect(host, &WebHost::Failed, window.get(),
                         [this](const QString& why) { failure = why; });
    }
    void TearDown() override {
        window.reset();
        delete host;
    }
    // The colour in the middle of the view, as the screen shows it.
    QColor Middle() const {
        const QImage shot = window->screen()->grabWindow(made.widget->winId()).toImage();
        return shot.isNull() ? QColor() : shot.pixelColor(shot.width() / 2, shot.height() / 2);
    }
    bool ShowsThePage() {
        return RunEventsUntil(10000, [this] { return Middle() == QColor(255, 0, 0); });
    }
    bool HostRuns() const { return ::kill(static_cast<pid_t>(host->ProcessId()), 0) == 0; }

    const EnvironmentSetting hostFile{"JUKORA_WEB_HOST", JUKORA_WEB_HOST_FILE};
    ProgramFolderFixture folder{false};
    QString page;
    WebHost* host = nullptr;
    std::unique_ptr<QWidget> window;
    WebViewMaker::Made made;
    int loads = 0;
    bool ok = false;
    QString title, failure;
};

TEST_F(HostedPage, TheHostDrawsALocalPageInsideThePlayersWindow) {
    made.view->Navigate(QUrl::fromLocalFile(page).toString());
    ASSERT_TRUE(RunEventsUntil(30000, [&] { return loads > 0; }))
        << "the page did not load within 30 s";
    EXPECT_TRUE(ok);
    EXPECT_EQ(title, QStringLiteral("Jukora local page"));
    // The host's window lies inside the view's (which has none of its own), and the page is
    // drawn there: the middle of the view turns the page's red.
    EXPECT_EQ(ChildWindows(made.widget->winId()), 1);
    EXPECT_TRUE(ShowsThePage()) << "the middle of the view is " << Middle().name().toStdString();
}

TEST_F(HostedPage, ThePageOutlivesItsWindowBeingMadeAnewAndGoingFirst) {
    made.view->Navigate(QUrl::fromLocalFile(page).toString());
    ASSERT_TRUE(RunEventsUntil(30000, [&] { return loads > 0; }));
    ASSERT_TRUE(ShowsThePage());
    // Closed as by its frame, the window loses its X windows; shown again, it has new ones, and
    // the page is drawn in them.
    const WId before = made.widget->winId();
    window->windowHandle()->close();
    RunEventsUntil(300, [] { return false; });
    window->show();
    ASSERT_TRUE(RunEventsUntil(5000, [&] { return made.widget->winId() != before; }));
    EXPECT_TRUE(RunEventsUntil(5000, [&] { return ChildWindows(made.widget->winId()) == 1; }));
    EXPECT_TRUE(ShowsThePage()) << "the middle of the view is " << Middle().name().toStdString();
    EXPECT_TRUE(HostRuns());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    // The window goes before the host (as at the program's end): the host must not fall with it.
    window.reset();
    RunEventsUntil(1500, [] { return false; });
    EXPECT_TRUE(HostRuns()) << "the host ended when the window it drew in went";
}

TEST(WebView, AHostThatCannotShowPagesIsReportedInThePanesNotFatal) {
    {
        const EnvironmentSetting hostFile("JUKORA_WEB_HOST", "/nonexistent/jukora-web");
        QString problem;
        EXPECT_EQ(LoadWebEngine(&problem), nullptr);
        EXPECT_TRUE(
            problem.startsWith(QStringLiteral("the web host /nonexistent/jukora-web could not")))
            << problem.toStdString();
    }
    // The line a pane shows when the host named by the environment fails before it is ready.
    const auto failedNotice = [] {
        QString problem;
        const std::unique_ptr<WebHost> host = LoadWebEngine(&problem);
        if (!host)
            return QStringLiteral("not started: ") + problem;
        WebPane pane(nullptr, QStringLiteral("webTest"));
        pane.Attach(*host);
        RunEventsUntil(10000, [&] { return !pane.Notice().isEmpty(); });
        return pane.HasView() ? QStringLiteral("a view is shown") : pane.Notice();
    };
    {
        // The host's libraries are missing (the web engine is not installed): the loader ends
        // it with 127 before it is ready.
        QTemporaryDir folder;
        const QString stub = folder.filePath(QStringLiteral("jukora-web"));
        QFile script(stub);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 127\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const EnvironmentSetting missing("JUKORA_WEB_HOST", stub.toUtf8());
        EXPECT_EQ(failedNotice(), QStringLiteral("Web pages cannot be shown here: the web engine "
                                                 "is not installed (Debian package "
                                                 "libqt6webenginewidgets6)."));
    }
    const EnvironmentSetting hostFile("JUKORA_WEB_HOST", JUKORA_WEB_HOST_FILE);
    {
        // The engine's own program is missing: the host says so and ends.
        const EnvironmentSetting process("QTWEBENGINE_PROCESS_PATH",
                                         "/nonexistent/QtWebEngineProcess");
        EXPECT_EQ(failedNotice(), QStringLiteral("Web pages cannot be shown here: the web "
                                                 "engine's program /nonexistent/QtWebEngineProcess "
                                                 "is missing."));
    }
    // The host ends while its views are shown: they give way to a line saying so.
    QString problem;
    const std::unique_ptr<WebHost> host = LoadWebEngine(&problem);
    ASSERT_NE(host, nullptr) << problem.toStdString();
    WebPane pane(nullptr, QStringLiteral("webTest"));
    pane.resize(200, 100);
    pane.show();
    pane.Attach(*host);
    pane.Navigate(QStringLiteral("about:blank"));
    bool loaded = false;
    QObject::connect(host.get(), &WebHost::PageLoaded, &pane, [&] { loaded = true; });
    ASSERT_TRUE(RunEventsUntil(30000, [&] { return loaded; }));
    ASSERT_TRUE(pane.HasView());
    ASSERT_EQ(::kill(static_cast<pid_t>(host->ProcessId()), SIGKILL), 0);
    EXPECT_TRUE(RunEventsUntil(10000, [&] { return !pane.Notice().isEmpty(); }));
    EXPECT_FALSE(pane.HasView());
    EXPECT_EQ(pane.Notice(), QStringLiteral("Web pages cannot be shown here: the web host ended."));
}

// The processes whose parent is `pid` and whose name starts with `name`.
QList<qint64> ChildrenNamed(qint64 pid, const QByteArray& name) {
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat =
            ReadBytes(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QList<QByteArray> after = stat.mid(close + 2).split(' ');
        if (after.size() > 1 && after[1].toLongLong() == pid &&
            stat.mid(open + 1, close - open - 1).startsWith(name))
            found.append(entry.toLongLong());
    }
    return found;
}

// The processes under `pid`, all generations.
QList<qint64> Descendants(qint64 pid) {
    QList<qint64> found = ChildrenNamed(pid, "");
    for (qsizetype i = 0; i < found.size(); ++i)
        found += ChildrenNamed(found[i], "");
    return found;
}

// A process that has ended: reaped, or a zombie of a parent other than this program.
bool Ended(qint64 pid) {
    const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) == "Z";
}

TEST(WebView, TheHostEndsAWhileAfterItsWindowIsHiddenAndStartsAgainOnItsPage) {
    const EnvironmentSetting hostFile("JUKORA_WEB_HOST", JUKORA_WEB_HOST_FILE);
    ProgramFolderFixture folder{false};
    const QString page = folder.File(QStringLiteral("page.html"));
    ASSERT_TRUE(WriteWholeFile(page, "<html><body style='background:#ff0000'></body></html>"));
    QWidget window;
    window.resize(400, 300);
    auto* pane = new WebPane(&window, QStringLiteral("webTest"));
    pane->setGeometry(0, 0, 400, 300);
    pane->Navigate(QUrl::fromLocalFile(page).toString());
    WebEngineKeeper keeper({pane});
    keeper.SetLoad(&LoadWebEngine);
    keeper.SetEndAfterHidden(std::chrono::milliseconds(300));
    const qint64 self = QCoreApplication::applicationPid();
    const auto showsThePage = [&] {
        const QImage shot = window.screen()->grabWindow(pane->winId()).toImage();
        return !shot.isNull() &&
               shot.pixelColor(shot.width() / 2, shot.height() / 2) == QColor(255, 0, 0);
    };
    ASSERT_TRUE(ChildrenNamed(self, "jukora-web").isEmpty());
    for (int round = 1; round <= 2; ++round) {
        keeper.WindowShown();
        window.show();
        QList<qint64> hosts;
        ASSERT_TRUE(RunEventsUntil(30000,
                                   [&] {
                                       hosts = ChildrenNamed(self, "jukora-web");
                                       return hosts.size() == 1 && showsThePage();
                                   }))
            << "round " << round << ": no host showing the page";
        const qint64 host = hosts[0];
        const QList<qint64> engine = Descendants(host);
        EXPECT_FALSE(engine.isEmpty());
        window.hide();
        keeper.WindowHidden();
        // The host ends and is reaped, its engine's processes end, and the pane says nothing.
        EXPECT_TRUE(RunEventsUntil(10000,
                                   [&] {
                                       return !QFileInfo::exists(
                                                  QStringLiteral("/proc/%1").arg(host)) &&
                                              std::all_of(engine.begin(), engine.end(), Ended);
                                   }))
            << "round " << round << ": the host or its engine is still there";
        EXPECT_FALSE(pane->HasView());
        EXPECT_TRUE(pane->Notice().isEmpty()) << pane->Notice().toStdString();
    }
}

// Starts the player on a library of one song; stops it at the end of the test.
class RunningPlayer {
public:
    explicit RunningPlayer(const QProcessEnvironment& environment) {
        folder_.AddSong(1, QStringLiteral("Title"), QStringLiteral("Artist"),
                        QStringLiteral("/nonexistent/a.mp3"));
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("JUKORA_PROGRAM_FOLDER"), folder_.Path());
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(JUKORA_PLAYER_BINARY), {});
        started_ = process_.waitForStarted(5000);
    }
    ~RunningPlayer() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool Started() const { return started_; }
    bool Running() { return process_.state() == QProcess::Running; }
    qint64 Pid() const { return process_.processId(); }
    // Waits up to `ms` while the player runs, until `done` holds.
    template <typename Done> bool WaitFor(int ms, Done done) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            if (process_.state() != QProcess::Running)
                return false;
            if (done())
                return true;
            process_.waitForFinished(100);
        }
        return done();
    }

private:
    ProgramFolderFixture folder_;
    QProcess process_;
    bool started_ = false;
};

// Runs xdotool on the test's display and gives what it printed.
QString XdoTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(5000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The first visible window named by the pattern `name`, waited for up to 15 s while the player
// runs; empty when none shows.
QString ShownWindow(RunningPlayer& player, const QString& name) {
    QString window;
    player.WaitFor(15000, [&] {
        window = XdoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), name})
                     .section(u'\n', 0, 0);
        return !window.isEmpty();
    });
    return window;
}

// Clicks the skin's preferences button (in the main window's top row) as a user would; false
// when the preferences window does not show.
bool OpenPreferences(RunningPlayer& player, const QString& mainWindow) {
    XdoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow,
             QStringLiteral("202"), QStringLiteral("24"), QStringLiteral("click"),
             QStringLiteral("1")});
    return !ShownWindow(player, QStringLiteral("^Jukora - Preferences$")).isEmpty();
}

const QString kMainWindow = QStringLiteral("^Jukora - V2\\.1$");

TEST(WebView, ThePlayerStartsItsWebHostWhenThePreferencesAreShownNotBefore) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("JUKORA_WEB_HOST")); // the host beside the program
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    RunningPlayer player(env);
    ASSERT_TRUE(player.Started());
    const qint64 pid = player.Pid();
    const QString mainWindow = ShownWindow(player, kMainWindow);
    ASSERT_FALSE(mainWindow.isEmpty()) << "the main window did not show";
    // Up and settled, the player runs no process besides its own.
    player.WaitFor(3000, [] { return false; });
    EXPECT_TRUE(ChildrenNamed(pid, "").isEmpty()) << "a process was started with the player";
    // The preferences window opens, and the host with its engine start.
    ASSERT_TRUE(OpenPreferences(player, mainWindow));
    QList<qint64> hosts;
    EXPECT_TRUE(player.WaitFor(30000, [&] {
        hosts = ChildrenNamed(pid, "jukora-web");
        return hosts.size() == 1 && !ChildrenNamed(hosts[0], "QtWebEngine").isEmpty();
    })) << "no web host with an engine process was started";
    player.WaitFor(3000, [] { return false; }); // and keeps running with its views
    EXPECT_TRUE(player.Running());
    const QByteArray maps = ReadBytes(QStringLiteral("/proc/%1/maps").arg(pid));
    ASSERT_FALSE(maps.isEmpty());
    EXPECT_FALSE(maps.contains("libQt6WebEngineCore")) << "the engine is in the player's process";
}

TEST(WebView, ThePlayerRunsOnWhenItsEngineCannotStart) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_PROCESS_PATH"),
               QStringLiteral("/nonexistent/QtWebEngineProcess"));
    RunningPlayer player(env);
    ASSERT_TRUE(player.Started());
    const QString mainWindow = ShownWindow(player, kMainWindow);
    ASSERT_FALSE(mainWindow.isEmpty()) << "the main window did not show";
    ASSERT_TRUE(OpenPreferences(player, mainWindow));
    player.WaitFor(4000, [] { return false; });
    EXPECT_TRUE(player.Running());
    EXPECT_TRUE(ChildrenNamed(player.Pid(), "jukora-web").isEmpty()) << "the host did not end";
}
} // namespace
