// The program's version, 2.1, and its application id.
#pragma once

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 1;

// The reverse-DNS id the desktop knows Jukora by: the name of its menu entry
// (example.orvane.Jukora.desktop), of its AppStream metadata, and MPRIS's DesktopEntry.
inline constexpr char kApplicationId[] = "example.orvane.Jukora";
