// ResultSpeaker: says each result aloud in German ("Erster Spieler: 4") through the desktop's
// speech service (Qt's TextToSpeech, which speaks through speech-dispatcher), when the player
// chose "Ergebnis ansagen". A new charge cuts a result that is still being said.
//
// The speech engine is made and driven on a thread of its own: connecting to the service, or
// a service that does not answer, never holds up the window. Until the engine reports itself
// ready, and where no speech service runs at all, available() is false and nothing is said.
//
// Thread contract: the public functions and the SpinListener calls on the window thread; the
// engine lives on the speaker's thread and is reached through queued calls.
#pragma once

#include <QObject>

class QThread;

#include "spin/SpinResult.h"

namespace wirbelix {

class ResultSpeaker final : public QObject, public SpinListener {
    Q_OBJECT

public:
    // Starts the speaker's thread, which looks for a speech service.
    explicit ResultSpeaker(QObject* parent = nullptr);
    ~ResultSpeaker() override;

    // Whether a speech service answered (and still does).
    bool available() const { return available_; }
    // Whether the speaker's thread has looked for a speech service yet.
    bool checked() const { return checked_; }
    // Whether results are said (the player's choice; said only while available()).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    void SpinRested(const SpinResult& result) override;
    void ChargeBegan() override;

Q_SIGNALS:
    // The speech service was looked for, or available() changed.
    void availabilityChanged(bool available);

private:
    QThread* thread_ = nullptr;  // left to the end of the process if its service hangs
    QObject* voice_ = nullptr;  // lives on thread_
    bool available_ = false;
    bool checked_ = false;
    bool enabled_ = false;
};

}  // namespace wirbelix
