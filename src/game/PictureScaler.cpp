#include "game/PictureScaler.h"

#include <utility>

#include "pictures/ImageFile.h"

namespace wirbelix {

PictureScaler::PictureScaler() = default;

PictureScaler::~PictureScaler() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        pending_.reset();
    }
    wake_.notify_all();
    thread_.Join();
}

void PictureScaler::Scale(const Job& request, Result& result) {
    result.tag = request.tag;
    const RasterImage* background = request.background;
    RasterImage read;
    if (background == nullptr) {
        // A file read well before is read again: a failure needs no text, and the pictures
        // shown stay.
        result.read = ReadImageFile(request.backgroundFile, read).code == kImageOk &&
                      read.width() == request.originalWidth && read.height() == request.originalHeight;
        if (!result.read) return;
        background = &read;
    }
    // The background as opaque 32-bit pixels, as Compose makes them on the back buffer: a
    // picture of 32 bits stays as the resampling made it.
    RasterImage scaled;
    scaled.Resample(*background, request.backgroundWidth, request.backgroundHeight, RESAMPLE_SMOOTH);
    read.Clear();
    if (scaled.empty() || scaled.bitsPerPixel() == 32 ||
        !result.background.Create(32, request.backgroundWidth, request.backgroundHeight, NoFill) ||
        !result.background.Compose(scaled, 0, 0, 0)) {
        result.background = std::move(scaled);
    }
    result.rotor.Resample(*request.rotor, request.rotorWidth, request.rotorHeight, RESAMPLE_SMOOTH | RESAMPLE_TO_32);
    MakeOpaqueUnlessAlpha(result.rotor, *request.rotor);  // a pointer picture without alpha is shown whole
}

void PictureScaler::Request(const Job& request) {
    {
        std::lock_guard lock(mutex_);
        pending_ = request;
        done_.reset();
    }
    if (!thread_.Joinable()) {
        // Resampling needs little stack; a thread the system refuses leaves the request to Wait.
        if (!thread_.Start([this] { Run(); }, 256 * 1024, ThreadPriority::Normal)) {
            std::lock_guard lock(mutex_);
            const PictureScaler::Job r = *pending_;
            pending_.reset();
            Result result;
            Scale(r, result);
            done_ = std::move(result);
            return;
        }
    }
    wake_.notify_one();
}

std::optional<PictureScaler::Result> PictureScaler::Take() {
    std::lock_guard lock(mutex_);
    if (working_ || pending_) return std::nullopt;
    std::optional<Result> result = std::move(done_);
    done_.reset();
    return result;
}

bool PictureScaler::Busy() {
    std::lock_guard lock(mutex_);
    return working_ || pending_.has_value();
}

void PictureScaler::Wait() {
    std::unique_lock lock(mutex_);
    pending_.reset();
    idle_.wait(lock, [this] { return !working_; });
    done_.reset();
}

void PictureScaler::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
        if (stop_) return;
        const Job request = *pending_;
        pending_.reset();
        working_ = true;
        lock.unlock();
        Result result;
        Scale(request, result);
        lock.lock();
        working_ = false;
        // A newer request waiting makes this result stale: it is dropped.
        if (!pending_) done_ = std::move(result);
        idle_.notify_all();
    }
}

}  // namespace wirbelix
