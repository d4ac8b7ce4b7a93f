/*
 * Gives each of the three skinned tracks a SkinSlider built from three closures over one copy of
 * the actions: a reader of the current value, a range and a setter. Values are converted between
 * the actions' units and the slider's: milliseconds become seconds and the volume fraction becomes
 * a percent.
 */
#include "desktop/PlayerSliders.h"

#include "desktop/PlayerActions.h"
#include "playback/ScaledBox.h"
#include "skin/SkinAccess.h"
#include "skin/frmPlayer.h"

#include <QLabel>

void MakePlayerSliders(const PlayerActions& actions) {
    frmPlayer& player = actions.player();
    // Each slider keeps its own copy: the actions only name the window, which owns the sliders.
    PlayerActions a = actions;
    new SkinSlider(
        player.picSongProgress, QStringLiteral("Song position"),
        [a] { return a.PositionMs() / 1000.0; },
        [a] {
            return SkinSlider::Range{0, a.LengthMs() / 1000.0, 5, 30};
        },
        [a](double seconds) mutable { a.SeekToMs(static_cast<qint64>(seconds * 1000)); });
    new SkinSlider(
        player.picSpeed, QStringLiteral("Song speed"), [a] { return a.Rate(); },
        [a] {
            return SkinSlider::Range{a.MinimumRate(), a.MaximumRate(), 0.05, 0.25};
        },
        [a](double rate) mutable { a.SetRate(rate); });
    new SkinSlider(
        player.lblVol, QStringLiteral("Volume"), [a] { return a.Volume() * 100; },
        [] {
            return SkinSlider::Range{0, 100, 5, 20};
        },
        [a](double percent) mutable { a.SetVolume(percent / 100); });
    player.picSongProgress->setToolTip(QStringLiteral("song position (Left/Right: 5 s)"));
    player.lblVol->setToolTip(QStringLiteral("volume (+/-)"));
    player.picSpeed->setToolTip(QStringLiteral("song speed"));
}
