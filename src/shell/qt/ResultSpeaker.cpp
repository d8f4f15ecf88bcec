#include "shell/qt/ResultSpeaker.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextToSpeech>
#include <QThread>
#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>

#include "platform/qt/QueuedCall.h"
#include "platform/qt/Utf8Text.h"

namespace wirbelix {

// What the window thread and the speaker's thread share.
struct ResultSpeaker::Mailbox {
    // The service: 0 not looked for yet, 1 answers, 2 does not. Written by the speaker's
    // thread, read by the window thread; nothing else is published with it (relaxed).
    std::atomic<int> service{0};
    std::mutex lock;
    std::deque<std::string> texts;  // guarded by lock: what to say next, oldest first
    bool stop = false;              // guarded by lock: what is being said is cut first
};

namespace {

// How long the end of the program waits for the speaker's thread: a speech service that hangs
// does not hold the program's end for longer.
constexpr unsigned long kEndWaitMs = 1000;

// Whether a speech service may be listening: speech-dispatcher's socket (SPEECHD_ADDRESS's, or
// its default one) is there. Without it the engine is not made at all, since the speech
// library would then start a speech-dispatcher of its own for the game, a program the user does
// not run. An address on the network is left to the engine to try.
bool SpeechServiceListening() {
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    QString socket;
    if (address.startsWith("unix_socket:")) {
        socket = QString::fromLocal8Bit(address.mid(12));
    } else if (!address.isEmpty()) {
        return true;
    } else if (const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"); !runtime.isEmpty()) {
        socket = QString::fromLocal8Bit(runtime) + QStringLiteral("/speech-dispatcher/speechd.sock");
    } else {
        socket = QDir::homePath() + QStringLiteral("/.cache/speech-dispatcher/speechd.sock");
    }
    struct stat st {};
    return ::stat(QFile::encodeName(socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The engine, on the speaker's thread.
class Voice final : public QObject {
public:
    explicit Voice(std::shared_ptr<ResultSpeaker::Mailbox> mailbox) : mailbox_(std::move(mailbox)) {}

    // Makes the engine: speech-dispatcher's where it is installed, else the first there is.
    void Open() {
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty() || (engines.contains(QStringLiteral("speechd")) && !SpeechServiceListening())) {
            Tell(false);
            return;
        }
        speech_ = new QTextToSpeech(engines.contains(QStringLiteral("speechd")) ? QStringLiteral("speechd")
                                                                                 : engines.front(),
                                    this);
        connect(speech_, &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { Tell(state != QTextToSpeech::Error); });
        Tell(speech_->state() != QTextToSpeech::Error);
        // Asking the service for its voices can take a while: the window hears first.
        const QLocale german(QLocale::German, QLocale::Germany);
        if (speech_->state() != QTextToSpeech::Error && speech_->availableLocales().contains(german))
            speech_->setLocale(german);
    }

    // Carries out what the mailbox holds.
    void Drain() {
        std::deque<std::string> texts;
        bool stop = false;
        {
            std::lock_guard guard(mailbox_->lock);
            texts.swap(mailbox_->texts);
            stop = std::exchange(mailbox_->stop, false);
        }
        if (!speech_) return;
        if (stop || !texts.empty()) speech_->stop();
        if (!texts.empty()) speech_->say(FromUtf8(texts.back()));  // only the newest is worth saying
    }

private:
    void Tell(bool answers) { mailbox_->service.store(answers ? 1 : 2, std::memory_order_relaxed); }

    std::shared_ptr<ResultSpeaker::Mailbox> mailbox_;
    QTextToSpeech* speech_ = nullptr;
};

}  // namespace

ResultSpeaker::ResultSpeaker(QObject* parent) : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("Sprachausgabe"));
    auto* voice = new Voice(mailbox_);
    voice->moveToThread(thread_);
    voice_ = voice;
    connect(thread_, &QThread::finished, voice, &QObject::deleteLater);
    // Made before the thread starts, so the thread's start publishes it; run on the thread.
    connect(thread_, &QThread::started, voice, [voice] { voice->Open(); }, Qt::DirectConnection);
    thread_->start();
}

ResultSpeaker::~ResultSpeaker() {
    thread_->quit();
    // A service that hangs in a call: the thread is left to the end of the process rather than
    // holding it up; its engine is never used again.
    if (thread_->wait(kEndWaitMs)) delete thread_;
}

bool ResultSpeaker::available() const { return mailbox_->service.load(std::memory_order_relaxed) == 1; }

bool ResultSpeaker::checked() const { return mailbox_->service.load(std::memory_order_relaxed) != 0; }

void ResultSpeaker::Post(bool stop, std::string text) {
    {
        std::lock_guard guard(mailbox_->lock);
        if (stop) mailbox_->stop = true;
        if (!text.empty()) mailbox_->texts.push_back(std::move(text));
    }
    auto* voice = static_cast<Voice*>(voice_);
    QueuedCall(voice, [voice] { voice->Drain(); });
}

void ResultSpeaker::SpinRested(const SpinResult& result) {
    if (enabled_ && available()) Post(false, ResultText(result));
}

void ResultSpeaker::ChargeBegan() {
    if (enabled_ && available()) Post(true, {});
}

}  // namespace wirbelix
