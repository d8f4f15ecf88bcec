// PictureScaler: scales the background and the rotor for a new layout on a thread of its own,
// so that a resize, a zoom or new pictures never hold the window thread for the time a large
// picture takes to scale (a 4096 x 4096 background to a 4K window: about 100 ms). The window
// thread asks (Request) and, every frame, takes what is finished (Take); meanwhile it keeps
// drawing with the pictures it has.
//
// The scaled pictures are made as the frame renderer makes them when it scales at once (it
// calls Scale itself then): the background smoothly resampled and kept as opaque 32-bit pixels (as Compose puts them on the
// back buffer), the rotor smoothly resampled to 32 bits with alpha, opaque everywhere when the
// picture has no alpha (MakeOpaqueUnlessAlpha).
//
// Thread contract: Request, Take, Busy and Wait are called by the window thread only. The
// scaling thread reads the two source pictures of the job under way: from Request until Wait
// returns (or Take has given that job's result, or Busy answers false), the window
// thread neither writes them nor reads them through their row converters (which write each
// picture's scratch row); it may read their sizes. The waiting job, the finished result and
// the stop flag are shared under one mutex, which neither side holds while scaling; the scaling
// thread waits on a condition variable for work.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "pictures/RasterImage.h"
#include "platform/Thread.h"

namespace wirbelix {

class PictureScaler {
public:
    struct Job {
        // Sources: see the thread contract. Without a background picture, backgroundFile is
        // read on the scaling thread and must still hold a picture of the original size.
        const RasterImage* background = nullptr;
        std::string backgroundFile;
        std::uint32_t originalWidth = 0, originalHeight = 0;
        const RasterImage* rotor = nullptr;
        int backgroundWidth = 0, backgroundHeight = 0;
        int rotorWidth = 0, rotorHeight = 0;
        unsigned tag = 0;  // the caller's name for the job (given back with the result)
    };
    struct Result {
        RasterImage background;  // opaque 32-bit
        RasterImage rotor;       // 32-bit with alpha
        unsigned tag = 0;
        bool read = true;        // false: the background file could not be read as it was
    };

    PictureScaler();
    // Waits for the scaling under way, if any, and ends the thread.
    ~PictureScaler();
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;

    // Asks for the pictures of job; a job not yet begun gives way to it, and a result not yet
    // taken is dropped. Starts the thread on first use (if the system refuses one, the job is
    // done at once).
    void Request(const Job& job);
    // The finished result of the latest job, once; nothing while it is waiting or under way.
    std::optional<Result> Take();
    // A job is waiting or under way.
    bool Busy();
    // Waits until no job is waiting or under way (a waiting one is dropped first), so the
    // sources may be changed. A finished result is dropped too.
    void Wait();

    // The pictures of job as the renderer makes them, on the calling thread (which must be the
    // only one using the sources' row converters meanwhile).
    static void Scale(const Job& job, Result& result);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;  // the scaling thread waits for a request or the stop flag
    std::condition_variable idle_;  // Wait waits for the scaling under way to end
    std::optional<Job> pending_;
    std::optional<Result> done_;
    bool working_ = false;
    bool stop_ = false;
    WorkerThread thread_;  // started by the first Request
};

}  // namespace wirbelix
