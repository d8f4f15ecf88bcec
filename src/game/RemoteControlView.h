// The remote-control thread bound to the game view: the serial box's thread over the view's
// words (its port, the box clock's offset, the stop handshake) and its input target.
#pragma once

#include "platform/Thread.h"

namespace wirbelix {

class CWirbelixView;

// The thread body for the game view, over its words and its input target (whose buttons 0 and
// 1 call view.PlayerButtonDown(player, t) and view.StartSpin(player, t, false)). Returns 0.
int RemoteControl(CWirbelixView& view);

// Starts RemoteControl(view) on thread with a 32 768-byte stack at normal priority. When the
// system refuses the thread, m_RemoteDone is set at once (so the stop handshake does not wait
// for a thread that never ran) and false is returned. Window thread.
bool StartRemoteControl(WorkerThread& thread, CWirbelixView& view);

// The owner's side of the stop handshake over the view's flags. Window thread.
void StopRemoteControl(CWirbelixView& view);

}  // namespace wirbelix
