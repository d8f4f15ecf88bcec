// FrameCommands: what the main frame carries out for the rows of the command table that are not
// the view's (the frame's own commands and the application's boxes). The rows' handlers and
// check rules call these; the window system's main window implements them, so the table itself
// stays free of the window system.
//
// Thread contract: window thread only, as every command handler.
#pragma once

namespace wirbelix {

class FrameCommands {
public:
    // ---- Handlers ---------------------------------------------------------------------------
    virtual void OnExit() = 0;           // closes the main window, which ends the program
    virtual void OnAbout() = 0;          // the About box
    virtual void OnKeyAssignment() = 0;  // the key-assignment box
    virtual void OnGamepads() = 0;       // the gamepad dialog on the view's gamepads
    virtual void OnPhones() = 0;         // the phones' dialog on the view's phone input
    virtual void OnPhoneCode() = 0;      // zoomed: the phones' QR code over the game; else OnPhones
    virtual void OnZoom() = 0;           // the whole screen for the game, or back as it was
    virtual void OnFixWindow() = 0;      // the window always in the foreground, or not
    virtual void OnFlatToolbar() = 0;    // flat or raised toolbar buttons
    virtual void OnToolbar() = 0;        // shows or hides the toolbar
    virtual void OnStatusBar() = 0;      // shows or hides the status bar
    virtual void OnHistory() = 0;        // the history of spins and its statistics
    virtual void OnSpeakResult() = 0;    // results spoken, or not

    // ---- States the check marks and enabled states are made of ------------------------------
    virtual bool IsZoomed() const = 0;
    virtual bool IsTopMost() const = 0;
    virtual bool IsFlatToolbar() const = 0;
    virtual bool IsToolbarShown() const = 0;
    virtual bool IsStatusBarShown() const = 0;
    virtual bool IsSpeakingResults() const = 0;
    virtual bool CanSpeak() const = 0;  // a speech service answers

protected:
    ~FrameCommands() = default;
};

}  // namespace wirbelix
