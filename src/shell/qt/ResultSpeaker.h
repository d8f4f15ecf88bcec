// ResultSpeaker: says each result aloud in German ("Erster Spieler: 4") through the desktop's
// speech service (Qt's TextToSpeech, which speaks through speech-dispatcher), when the player
// chose "Ergebnis ansagen". A new charge cuts a result that is still being said.
//
// The speech engine is made and driven on a thread of its own: connecting to the service, or
// a service that does not answer, never holds up the window. Until the engine reports itself
// ready, and where no speech service runs at all (speech-dispatcher's socket is not there; the
// game never starts one itself), available() is false and nothing is said.
//
// Thread contract: the public functions and the SpinListener calls on the window thread. The
// engine lives on the speaker's thread; the two share only a small mailbox (texts to say, a
// stop) under a lock and the service's state as an atomic, so no Qt object, string or signal
// crosses between them.
#pragma once

#include <QObject>
#include <memory>

#include "spin/SpinResult.h"

class QThread;

namespace wirbelix {

class ResultSpeaker final : public QObject, public SpinListener {
    Q_OBJECT

public:
    // Starts the speaker's thread, which looks for a speech service.
    explicit ResultSpeaker(QObject* parent = nullptr);
    ~ResultSpeaker() override;

    // Whether a speech service answered (and still does).
    bool available() const;
    // Whether the speaker's thread has looked for a speech service yet.
    bool checked() const;
    // Whether results are said (the player's choice; said only while available()).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    void SpinRested(const SpinResult& result) override;
    void ChargeBegan() override;

    struct Mailbox;  // shared with the speaker's thread

private:
    void Post(bool stop, std::string text);

    std::shared_ptr<Mailbox> mailbox_;
    QThread* thread_ = nullptr;  // left to the end of the process if its service hangs
    QObject* voice_ = nullptr;   // lives on thread_
    bool enabled_ = false;
};

}  // namespace wirbelix
