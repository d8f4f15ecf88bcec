#pragma once

#include <string>

namespace wirbelix {

// The picture settings the picture dialog shows and answers: the two picture files, the pivots
// (pixels of their picture), the sections, the rotor offset (1/131072 turn) and the turns of a
// full-strength spin.
struct PictureChoice {
    std::string imagePath, rotorPath;
    int imageX = 0, imageY = 0;
    int rotorX = 0, rotorY = 0;
    int sections = 6;
    int offset = 0;
    double revolutions = 5.0;
};

}  // namespace wirbelix
