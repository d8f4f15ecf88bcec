#include "game/RemoteControlView.h"

#include "game/GameView.h"
#include "platform/Thread.h"
#include "remote/RemoteControl.h"

namespace wirbelix {

int RemoteControl(CWirbelixView& view) {
    return RunRemoteControl(
        RemoteTarget{view.m_ComPort, view.m_RemoteTimeOffset, view.m_RemoteStop, view.m_RemoteDone, view.m_Input});
}

bool StartRemoteControl(WorkerThread& thread, CWirbelixView& view) {
    if (thread.Start([&view] { RemoteControl(view); }, 32768, ThreadPriority::Normal)) return true;
    view.m_RemoteDone.store(1, std::memory_order_release);
    return false;
}

void StopRemoteControl(CWirbelixView& view) {
    StopRemoteControl(view.m_RemoteStop, view.m_RemoteDone);
}

}  // namespace wirbelix
