#include "game/PictureDecoder.h"

#include <utility>

namespace wirbelix {

PictureDecoder::PictureDecoder() = default;

PictureDecoder::~PictureDecoder() { thread_.Join(); }

void PictureDecoder::Run() {
    result_.backgroundRead = ReadImageFile(backgroundPath_, result_.background);
    if (result_.backgroundRead.code == kImageOk) result_.rotorRead = ReadImageFile(rotorPath_, result_.rotor);
    done_.store(true, std::memory_order_release);
}

void PictureDecoder::Start(const std::string& backgroundPath, const std::string& rotorPath) {
    Wait();
    backgroundPath_ = backgroundPath;
    rotorPath_ = rotorPath;
    result_ = Pictures{};
    done_.store(false, std::memory_order_relaxed);
    started_ = true;
    // Reading needs little stack (the readers keep their rows on the heap).
    if (!thread_.Start([this] { Run(); }, 512 * 1024, ThreadPriority::Normal)) Run();
}

bool PictureDecoder::Finished(const std::string& backgroundPath, const std::string& rotorPath) const {
    return started_ && done_.load(std::memory_order_acquire) && backgroundPath == backgroundPath_ &&
           rotorPath == rotorPath_;
}

PictureDecoder::Pictures PictureDecoder::Take() {
    thread_.Join();
    started_ = false;
    Pictures pictures = std::move(result_);
    result_ = Pictures{};
    return pictures;
}

void PictureDecoder::Wait() {
    if (started_) Take();
}

}  // namespace wirbelix
