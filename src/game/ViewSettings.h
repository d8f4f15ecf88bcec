// ViewSettings: the game view's stored settings, described once in a table of value names,
// kinds, defaults and limits. The view reads them once, when it is made, and writes them where
// the user changes them: the star size and the port when it goes, everything after the picture
// dialog. A value the store does not hold keeps its default; the sections are kept in range when
// read, the turns are checked by every spin that uses them.
//
// Thread contract: a value type; Load and Store open the settings store (whose waits are
// bounded) and are called on the window thread.
#pragma once

#include <string>

namespace wirbelix {

struct ViewSettings {
    int starSize = 0;      // "StarSize": star-size preset 0..3 (other values behave as 0)
    int comPort = 0;       // "ComPort": zero-based serial port of the remote box
    std::string imagePath; // "ImagePath": background picture file
    std::string rotorPath; // "RotorPath": rotor picture file
    int imageX = 0;        // "ImageX", "ImageY": rotor pivot on the background, background pixels
    int imageY = 0;
    int rotorX = 0;        // "RotorX", "RotorY": pivot of the rotor picture, rotor pixels
    int rotorY = 0;
    int stepStart = 0;     // "StepStart": rotation offset of the drawn rotor, 1/131072 turn
    int stepCount = 6;     // "StepCount": sections of the circle, 2..12
    double turnCount = 5.0;  // "TurnCount": turns of a full-strength spin, 2..20
    int soundOff = 0;        // "SoundOff": 1 while the game's sound is off
    int highlightResult = 1; // "HighlightResult": 1 while the resting section is lit
    int smoothMotion = 0;    // "SmoothMotion": 1 while the rotor is drawn between whole degrees

    // Which values a Store writes.
    enum class Values {
        kWindow,  // the star size, the port, the sound, the result's light and smooth motion
        kAll,     // every value
    };

    // The stored values over the defaults.
    static ViewSettings Load();
    // Writes the chosen values (creating the store if need be).
    void Store(Values which) const;
};

}  // namespace wirbelix
