#include "shell/qt/ResultSpeaker.h"

#include <QLocale>
#include <QMetaObject>
#include <QTextToSpeech>
#include <QThread>

#include "platform/qt/Utf8Text.h"

namespace wirbelix {

namespace {

// How long the end of the program waits for the speaker's thread: a speech service that hangs
// does not hold the program's end for longer.
constexpr unsigned long kEndWaitMs = 1000;

// The engine, on the speaker's thread.
class Voice final : public QObject {
    Q_OBJECT

public:
    // Makes the engine: speech-dispatcher's where it is installed, else the first there is.
    void Open() {
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty()) {
            Q_EMIT ready(false);
            return;
        }
        speech_ = new QTextToSpeech(engines.contains(QStringLiteral("speechd")) ? QStringLiteral("speechd")
                                                                                 : engines.front(),
                                    this);
        connect(speech_, &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { Q_EMIT ready(state != QTextToSpeech::Error); });
        Q_EMIT ready(speech_->state() != QTextToSpeech::Error);
        // Asking the service for its voices can take a while: the window hears first.
        const QLocale german(QLocale::German, QLocale::Germany);
        if (speech_->state() != QTextToSpeech::Error && speech_->availableLocales().contains(german))
            speech_->setLocale(german);
    }
    void Say(const QString& text) {
        if (!speech_) return;
        speech_->stop();
        speech_->say(text);
    }
    void Stop() {
        if (speech_) speech_->stop();
    }

Q_SIGNALS:
    void ready(bool available);

private:
    QTextToSpeech* speech_ = nullptr;
};

}  // namespace

ResultSpeaker::ResultSpeaker(QObject* parent) : QObject(parent) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Sprachausgabe"));
    auto* voice = new Voice;
    voice->moveToThread(thread_);
    voice_ = voice;
    connect(thread_, &QThread::finished, voice, &QObject::deleteLater);
    connect(voice, &Voice::ready, this, [this](bool available) {
        if (available == available_ && checked_) return;
        checked_ = true;
        available_ = available;
        Q_EMIT availabilityChanged(available);
    });
    thread_->start();
    QMetaObject::invokeMethod(voice, &Voice::Open, Qt::QueuedConnection);
}

ResultSpeaker::~ResultSpeaker() {
    thread_->quit();
    // A service that hangs in a call: the thread is left to the end of the process rather than
    // holding it up; its engine is never used again.
    if (thread_->wait(kEndWaitMs)) delete thread_;
}

void ResultSpeaker::SpinRested(const SpinResult& result) {
    if (!enabled_ || !available_) return;
    const QString text = FromUtf8(ResultText(result));
    auto* voice = static_cast<Voice*>(voice_);
    QMetaObject::invokeMethod(voice, [voice, text] { voice->Say(text); }, Qt::QueuedConnection);
}

void ResultSpeaker::ChargeBegan() {
    if (!enabled_ || !available_) return;
    auto* voice = static_cast<Voice*>(voice_);
    QMetaObject::invokeMethod(voice, [voice] { voice->Stop(); }, Qt::QueuedConnection);
}

}  // namespace wirbelix

#include "ResultSpeaker.moc"
