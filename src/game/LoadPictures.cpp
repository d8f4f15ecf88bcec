// LoadPictures: the user's background and rotor pictures, or the built-in pair, with the pivots
// checked against the pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "game/GameView.h"
#include "pictures/ImageFile.h"
#include "pictures/PicturePreview.h"

namespace wirbelix {

namespace {

// The built-in pair's settings (its pictures: ImageFile.h).
constexpr int kBuiltInImageX = 514, kBuiltInImageY = 513;
constexpr int kBuiltInRotorX = 59, kBuiltInRotorY = 391;
constexpr int kBuiltInSections = 6;
constexpr int kBuiltInStepStart = 10922;  // 30 degrees

// The German message that path could not be read, for reason.
std::string FailureText(const std::string& path, const std::string& reason) {
    // The path and the reader's text go in as arguments, never as the format.
    const int size = std::snprintf(nullptr, 0, "Das Bild %s konnte nicht geladen werden !\n\n%s", path.c_str(),
                                   reason.c_str());
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "Das Bild %s konnte nicht geladen werden !\n\n%s", path.c_str(),
                  reason.c_str());
    return text;
}

// Says in the German message box that path could not be read, for reason; answers false.
bool Report(const std::string& path, const std::string& reason) {
    if (WindowSystem* ws = CurrentWindowSystem()) ws->ShowMessage(FailureText(path, reason), "Fehler", MessageKind::Error);
    return false;
}

// Loads path into image; on failure says so in the German message box and answers false.
bool LoadOrReport(const std::string& path, RasterImage& image) {
    if (LoadImageFile(path, image) == kImageOk) return true;
    return Report(path, LastImageError());
}

// A pivot outside 1..size-1 becomes the middle.
void CheckPivot(int& pivot, std::uint32_t size) { pivot = CheckedPivot(pivot, size); }

}  // namespace

void CWirbelixView::LoadPictures() {
    m_Renderer.WaitForScaling();  // the scaling thread may be reading the pictures replaced here
    RasterImage& background = m_Renderer.Background();
    RasterImage& rotor = m_Renderer.Rotor();
    // Every load starts from the user's own numbers, which the built-in pair's may stand in for.
    UserPictureNumbers& user = m_UserPictureNumbers;
    if (user.held) {
        m_ImageX = user.imageX;
        m_ImageY = user.imageY;
        m_RotorX = user.rotorX;
        m_RotorY = user.rotorY;
        m_Engine.SetSections(user.sections);
        m_StepStart = user.offset;
        user.held = false;
    }
    const bool chosen = !m_ImagePath.empty() || !m_RotorPath.empty();
    m_CustomPictures = !m_ImagePath.empty() && !m_RotorPath.empty();
    PictureDecoder& decoder = m_Renderer.Decoder();
    if (m_CustomPictures && decoder.Finished(m_ImagePath, m_RotorPath)) {
        // Read on the decoder's thread; the frame step came back here when they were.
        PictureDecoder::Pictures read = decoder.Take();
        // A failure is told once the frame step has done everything else (PictureDecoder).
        if (read.backgroundRead.code != kImageOk) {
            decoder.SetFailure(FailureText(m_ImagePath, read.backgroundRead.error));
            m_CustomPictures = 0;
        } else if (read.rotorRead.code != kImageOk) {
            decoder.SetFailure(FailureText(m_RotorPath, read.rotorRead.error));
            m_CustomPictures = 0;
        } else {
            background = std::move(read.background);
            rotor = std::move(read.rotor);
        }
    } else if (m_CustomPictures && m_Renderer.ScalingInBackground()) {
        // The window goes on, its centre black, while the files are read; the frame step comes
        // back here when they are.
        decoder.Start(m_ImagePath, m_RotorPath);
        background.Clear();
        rotor.Clear();
        m_Renderer.PicturesLoaded(false);
        return;
    } else {
        decoder.Wait();  // a reading of other files is no longer wanted
        if (m_CustomPictures && !LoadOrReport(m_ImagePath, background)) m_CustomPictures = 0;
        if (m_CustomPictures && !LoadOrReport(m_RotorPath, rotor)) m_CustomPictures = 0;
    }
    if (m_CustomPictures) {
        CheckPivot(m_ImageX, background.width());
        CheckPivot(m_ImageY, background.height());
        CheckPivot(m_RotorX, rotor.width());
        CheckPivot(m_RotorY, rotor.height());
        // The largest distance of a rotor pixel from its pivot, with a margin.
        const std::int64_t rx = std::max<std::int64_t>(m_RotorX, std::int64_t(rotor.width()) - m_RotorX);
        const std::int64_t ry = std::max<std::int64_t>(m_RotorY, std::int64_t(rotor.height()) - m_RotorY);
        const std::int64_t r = static_cast<std::int64_t>(std::sqrt(double(rx * rx + ry * ry))) + 2;
        m_Renderer.PicturesLoaded(m_ImageX < r || std::int64_t(background.width()) - m_ImageX < r, m_ImagePath);
        return;
    }
    background.Clear();
    rotor.Clear();
    LoadImageFile(kBuiltInBackgroundPath, background);
    LoadImageFile(kBuiltInRotorPath, rotor);
    // The built-in pair is drawn and played with its own numbers. Where the user chose pictures
    // of his own, his numbers wait aside, for the dialog to show and the next load to start
    // from; with none chosen the dialog shows the built-in pair's, which it draws. Neither is
    // written to the settings here.
    if (chosen) {
        user.held = true;
        user.imageX = m_ImageX;
        user.imageY = m_ImageY;
        user.rotorX = m_RotorX;
        user.rotorY = m_RotorY;
        user.sections = m_Engine.Sections();
        user.offset = m_StepStart;
    }
    m_ImageX = kBuiltInImageX;
    m_ImageY = kBuiltInImageY;
    m_RotorX = kBuiltInRotorX;
    m_RotorY = kBuiltInRotorY;
    m_Engine.SetSections(kBuiltInSections);
    m_StepStart = kBuiltInStepStart;
    m_Renderer.PicturesLoaded(false);
}

}  // namespace wirbelix
