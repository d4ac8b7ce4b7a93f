#include "playback/TickPlan.h"

#include <algorithm>
#include <cmath>

int TickPlan::StepsDue(qint64 now) {
    if (steppedTo_ < 0 || now < steppedTo_ || now - steppedTo_ > qint64(kMostSteps) * kStepMs) {
        steppedTo_ = now;
        return 1;
    }
    const int steps = static_cast<int>((now - steppedTo_) / kStepMs);
    steppedTo_ += qint64(steps) * kStepMs;
    return steps;
}

int TickPlan::NextDelay(const Needs& needs, qint64 now) {
    if (needs.everyStep)
        return kStepMs;
    int delay = kIdleMs;
    if (needs.noticeLeftMs >= 0)
        delay = std::min(delay, needs.noticeLeftMs);
    if (needs.titleMoving)
        delay =
            std::min(delay, kTitleFrameMs - std::clamp(needs.msSinceTitlePaint, 0, kTitleFrameMs));
    if (needs.songAdvancing && needs.positionUnread && songDueAt_ >= 0) {
        delay = static_cast<int>(std::clamp<qint64>(songDueAt_ - now, 1, delay));
    } else if (needs.songAdvancing) {
        // The time text, the thumb and the end of the song all change with the whole second
        // of the position: wake just after the next one begins.
        if (sampleAt_ >= 0 && needs.positionMs < samplePosition_)
            Restart(); // the song went back: the earlier sample says nothing
        if (sampleAt_ < 0) {
            sampleAt_ = now;
            samplePosition_ = needs.positionMs;
        } else if (now - sampleAt_ >= 50 && needs.positionMs > samplePosition_) {
            // A rate below the clock's is not trusted: a song that is starting up or catching up
            // reports too little, and a wake planned by it would come late. A slow song is only
            // looked at a little more often than it needs.
            rate_ = std::clamp(double(needs.positionMs - samplePosition_) / double(now - sampleAt_),
                               1.0, 4.0);
            rateKnown_ = true;
            sampleAt_ = now;
            samplePosition_ = needs.positionMs;
        }
        const int toNextSecond = 1000 - needs.positionMs % 1000;
        // Until the speed is known, look again soon.
        const int bound = rateKnown_ ? kIdleMs : 100;
        int songDelay = std::min(bound, static_cast<int>(std::ceil(toNextSecond / rate_)) + 1);
        // The song ends at its length, often within a second: wake when it is due, then look
        // again every step until the player reports the end.
        if (needs.lengthMs > needs.positionMs)
            songDelay = std::min(
                songDelay,
                std::max(kStepMs,
                         static_cast<int>(std::ceil((needs.lengthMs - needs.positionMs) / rate_)) +
                             1));
        songDueAt_ = now + songDelay;
        delay = std::min(delay, songDelay);
    }
    return std::max(delay, 1);
}
