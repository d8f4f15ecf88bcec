// QueuedCall: runs a function on the thread of a QObject, later, from any thread (a queued
// call). The hand-over goes through Qt's event queue, whose locks ThreadSanitizer cannot see
// (Qt is not built with it); a lock of our own, taken by the poster around the posting and by
// the call before it touches what it carries, makes the hand-over visible to it. The lock is
// held only for the moment of posting, so it costs nothing measurable.
//
// BlockingCall does the same and waits until the call has run, through a promise that
// ThreadSanitizer sees too (Qt's blocking queued connection waits on a semaphore it cannot see,
// and the call's functor, made by the caller, is read on the other thread).
//
// Thread contract: any thread; the call runs on target's thread and is dropped if target is
// gone by then. BlockingCall: never on target's own thread, and only while target's thread
// runs its event loop (else it waits for ever).
#pragma once

#include <QMetaObject>
#include <QObject>
#include <future>
#include <mutex>
#include <utility>

namespace wirbelix {

inline std::mutex& QueuedCallLock() {
    static std::mutex lock;
    return lock;
}

template <class F>
void QueuedCall(QObject* target, F&& call) {
    std::lock_guard guard(QueuedCallLock());
    QMetaObject::invokeMethod(
        target,
        [call = std::forward<F>(call)]() mutable {
            { std::lock_guard seen(QueuedCallLock()); }
            call();
        },
        Qt::QueuedConnection);
}

template <class F>
void BlockingCall(QObject* target, F&& call) {
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    QueuedCall(target, [&] {
        call();
        done.set_value();
    });
    ran.wait();
}

}  // namespace wirbelix
