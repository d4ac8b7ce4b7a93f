// The main window's three skinned tracks as sliders for the keyboard and for assistive
// technology: the song's position in seconds, the speed as a factor of the normal speed, the
// volume in percent. Each move runs what a click at that place of the track runs.
#pragma once

class PlayerActions;

void MakePlayerSliders(const PlayerActions& actions);
