// DetectableAutoRepeat: asks the window system to send a key's release only when the key is
// really up.
//
// On X11 the server repeats a held key as release-and-press pairs unless the client switches on
// XKB's detectable auto-repeat for its connection; then a held key sends only presses and its
// one release comes when it is let go. Wayland repeats on the client's side, where Qt marks every
// repeated event, and the other platforms do not repeat releases at all.
//
// Thread contract: window (GUI) thread, after the QGuiApplication exists.
#pragma once

namespace wirbelix {

// Switches detectable auto-repeat on where the window system is X11. Answers whether the
// window system's key releases are final now: true everywhere but on an X server that refuses
// (or lacks XKB), where releases come in pairs with their repeated presses.
bool EnableDetectableAutoRepeat();

}  // namespace wirbelix
