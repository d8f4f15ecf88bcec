// The game's rules in times and sizes: how long a press is held for full strength, when a
// press during a spin rings or starts anew, how fast the bars drain, and the limits of the
// picture settings a spin reads. Times are in the tick counter's milliseconds; sizes in pixels
// of the view. The game, the picture dialog, its preview and the simulator all take their
// limits from here, so a value out of range means the same everywhere.
#pragma once

#include <cstdint>

namespace wirbelix {

// A hold of this long (or longer) charges a spin of full strength; the charge bar rises to the
// view's full height over it, and a spinning player's bar empties at the same rate.
inline constexpr std::uint32_t kFullChargeMs = 2000;

// The start command's charge: beyond kFullChargeMs, so a spin from rest is of full strength.
inline constexpr std::uint32_t kStartCommandHoldMs = 5000;

// A player rings the bell at most once within this many milliseconds of their last bell.
inline constexpr std::uint32_t kBellQuietMs = 100;

// After this much of a spin even its own player's press rings the bell.
inline constexpr std::uint32_t kOwnPressRingsAfterMs = 200;

// This long after the deceleration a press abandons the old spin, even mid-swing, and charges.
inline constexpr std::uint32_t kAbandonSpinAfterMs = 1600;

// A held key's repeated key-downs count as a new press only this long after the last press.
inline constexpr std::uint32_t kKeyRepeatPressMs = 8000;

// The final swing about the resting place lasts this long divided by (1 + 0.15 turns).
inline constexpr double kFinalSwingMs = 8000.0;

// Bars that are no longer held or shown drain by this many pixels a frame.
inline constexpr int kBarDrainPixelsPerFrame = 10;

// Sections of the circle ("StepCount"), 2..12. A count below the lowest becomes the default
// (none would divide by zero), one above the highest the highest.
inline constexpr int kMinSections = 2, kMaxSections = 12, kDefaultSections = 6;
constexpr int CheckSections(std::int64_t sections) {
    if (sections < kMinSections) return kDefaultSections;
    if (sections > kMaxSections) return kMaxSections;
    return static_cast<int>(sections);
}

// Revolutions of a spin of full strength ("TurnCount"), 2..20; a value outside (and NaN)
// becomes the default.
inline constexpr double kMinRevolutions = 2.0, kMaxRevolutions = 20.0, kDefaultRevolutions = 5.0;
constexpr double CheckRevolutions(double revolutions) {
    if (!(revolutions >= kMinRevolutions) || revolutions > kMaxRevolutions) return kDefaultRevolutions;
    return revolutions;
}

}  // namespace wirbelix
