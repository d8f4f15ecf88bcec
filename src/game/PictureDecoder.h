// PictureDecoder: reads the user's two picture files on a thread of its own, so that a large
// picture (a 4096 x 4096 PNG takes about 300 ms) never holds the window thread: the window
// shows at once and the pictures appear when they are read. The window thread starts it
// (Start), looks every frame whether it has finished (Finished) and then takes the pictures
// and how each read went (Take).
//
// Thread contract: every operation is called by the window thread only. The
// reading thread writes the result fields alone until it sets done_ (release); the window
// thread reads them only after it has seen done_ (acquire) and joined the thread. The files
// are read with ReadImageFile, which keeps nothing process-wide.
#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "pictures/ImageFile.h"
#include "pictures/RasterImage.h"
#include "platform/Thread.h"

namespace wirbelix {

class PictureDecoder {
public:
    struct Pictures {
        RasterImage background, rotor;
        ImageReadResult backgroundRead, rotorRead;  // the rotor is not read after a failed background
    };

    PictureDecoder();
    // Waits for a reading under way.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Starts reading the two files; a reading under way is waited for and dropped first. If
    // the system refuses a thread, the files are read at once.
    void Start(const std::string& backgroundPath, const std::string& rotorPath);
    // A reading of these two files was started and has ended, its pictures not yet taken.
    bool Finished(const std::string& backgroundPath, const std::string& rotorPath) const;
    // Waits for the reading under way (if any) to end; its pictures wait to be taken.
    void Finish() { thread_.Join(); }
    // A reading was started and its pictures are not yet taken.
    bool Started() const { return started_; }
    // Waits for the reading under way (if any) and hands over its pictures.
    Pictures Take();
    // Waits for the reading under way (if any) and drops its pictures.
    void Wait();

    // The message that a file could not be read, kept by the view until the frame step has
    // done everything else: a message box runs the event loop, in which the window and with it
    // the view may go, so it is shown last.
    void SetFailure(std::string text) { failure_ = std::move(text); }
    std::string TakeFailure() { return std::exchange(failure_, std::string()); }

private:
    void Run();

    std::string backgroundPath_, rotorPath_;
    Pictures result_;
    std::atomic<bool> done_{false};
    bool started_ = false;
    std::string failure_;
    WorkerThread thread_;
};

}  // namespace wirbelix
