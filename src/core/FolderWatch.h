// Runs a check as soon as something changes in a folder, and once a second besides (on whole
// seconds of the clock, where the player's other polls fall) for file systems that report
// nothing. The running copy takes the hand-over files of other copies this way.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// The watcher and the poll are children of `owner` and end with it.
template <typename Check> void WatchFolder(QObject* owner, const QString& folder, Check check) {
    constexpr int kPollMs = 1000;
    auto* watcher = new QFileSystemWatcher(QStringList{folder}, owner);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, owner, check);
    auto* poll = new QTimer(owner);
    poll->setInterval(kPollMs);
    poll->setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(poll, &QTimer::timeout, owner, check);
    poll->start();
}
