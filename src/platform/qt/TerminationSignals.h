// SIGTERM, SIGINT and SIGHUP end the program as closing its main window does: the signal
// handler only writes a byte into a socket pair; the window thread reads it, ends every modal
// box or dialog that is open (as its Escape key would) and closes the window, so the whole
// shut-down order runs (settings stored, threads ended, the sound device closed) and the
// program exits with status 0.
//
// The window thread reads the signal from the moment the application object exists, so a
// signal ends a box shown while the program is still starting (a picture that cannot be
// loaded) just as one shown later; a box opened after the signal is ended as soon as it shows.
// The main window is closed once it exists and the event loop runs.
//
// Thread contract: window thread; CatchTerminationSignals once, as early as possible (right
// after the application object exists), CloseOnTerminationSignals once the window exists.
#pragma once

class QWidget;

namespace wirbelix {

// Catches the three signals from now on. False when they cannot be caught (the program then
// ends by the system's default action).
bool CatchTerminationSignals();

// Closes window when one of the signals has arrived or arrives.
void CloseOnTerminationSignals(QWidget* window);

}  // namespace wirbelix
