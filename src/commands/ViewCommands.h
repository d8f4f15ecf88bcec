// ViewCommands: what the game view carries out for its rows of the command table. The rows'
// handlers and check rules call these; the game view implements them, so the table itself knows
// nothing of the game.
//
// Thread contract: window thread only, as every command handler.
#pragma once

namespace wirbelix {

class ViewCommands {
public:
    // ---- Handlers ---------------------------------------------------------------------------
    virtual void OnStarsUp(int player) = 0;    // a player's stars up by one
    virtual void OnStarsDown(int player) = 0;  // a player's stars down by one
    virtual void OnStart() = 0;                // a spin without the bars
    virtual void OnStopPointer() = 0;          // the rotor stops at once
    virtual void OnChooseComPort() = 0;        // the port of the remote box
    virtual void OnChoosePictures() = 0;       // the picture dialog
    virtual void SetStarSize(int preset) = 0;  // one of the star-size presets 0..3
    virtual void OnNewGame() = 0;              // both players' stars to 0
    virtual void OnSoundOff() = 0;             // the game's sound off, or on again
    virtual void OnHighlightResult() = 0;      // the resting section lit, or not
    virtual void OnSmoothMotion() = 0;         // the rotor drawn between whole degrees, or not

    // ---- States the check marks are made of --------------------------------------------------
    virtual int StarSize() const = 0;  // the star-size preset in use
    virtual bool IsSoundOff() const = 0;
    virtual bool IsHighlightingResults() const = 0;
    virtual bool IsSmoothMotion() const = 0;

protected:
    ~ViewCommands() = default;
};

}  // namespace wirbelix
