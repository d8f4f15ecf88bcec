// The game window reads the user's picture files and scales the pictures for a new size on
// threads of their own: the frames meanwhile go on with the pictures the view has (a black
// centre while none are read or scaled), and once the new ones are in, the frame is exactly the
// one the view draws when it reads and scales at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ViewFixture.h"

namespace wirbelix::test {
namespace {

class ScaleInBackground : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // 1800 x 1300: above the size the view scales at once.
        RasterImage background, rotor;
        ASSERT_TRUE(background.Create(24, 1800, 1300, NoFill));
        for (std::uint32_t y = 0; y < 1300; ++y)
            for (std::uint32_t x = 0; x < 1800; ++x) background.SetPixel(x, y, (x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255));
        ASSERT_GT(std::int64_t(background.width()) * background.height(), FrameRenderer::kScaleInBackgroundPixels);
        ASSERT_TRUE(rotor.Create(32, 40, 300, 0));
        for (std::uint32_t y = 0; y < 300; ++y)
            for (std::uint32_t x = 0; x < 40; ++x) rotor.SetPixel(x, y, (x * 6 + 10) << 24 | 0x00C08040u | y);
        UsePictures(background, rotor, {900, 650}, {20, 280});
    }

    // The frame a view that scales at once draws at width x height with the rotor at angle
    // (and, lit, the section it points at lit).
    RasterImage AtOnce(int width, int height, int angle, bool lit = false) {
        CWirbelixView& v = MakeView(width, height);
        EXPECT_EQ(v.m_CustomPictures, 1);
        Frame();
        v.m_Engine.SetAngle(angle);
        if (lit) Light(v, angle);
        Frame();
        RasterImage frame;
        frame.Copy(Buffer());
        view_.reset();
        return frame;
    }

    // A view made as the game window makes it: files read and pictures scaled on threads of
    // their own.
    CWirbelixView& MakeWindowView(int width, int height) {
        view_ = std::make_unique<CWirbelixView>();
        view_->m_Renderer.ScaleInBackground(true);
        EXPECT_TRUE(view_->OnCreate(true, &ws_));
        view_->OnSize(width, height);
        return *view_;
    }

    // Frames, a few milliseconds apart, until the files are read and the scaling thread's
    // pictures are in.
    void FramesUntilScaled() {
        for (int i = 0; i < 2000 && (view_->m_Renderer.Scaling() || view_->m_Renderer.Decoder().Started()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frame();
        }
        Frame();  // takes what was finished and lays the centre out with it
        ASSERT_FALSE(view_->m_Renderer.Scaling());
    }

    void Light(CWirbelixView& v, int angle) { v.m_Renderer.Highlight(angle, 6, kT0 + 100000); }

    bool Same(const RasterImage& a, const RasterImage& b) {
        return a.imageSize() == b.imageSize() && std::memcmp(a.pixelBase(), b.pixelBase(), a.imageSize()) == 0;
    }
};

TEST_F(ScaleInBackground, FramesGoOnWithThePicturesTheViewHasUntilTheNewOnesAreIn) {
    const RasterImage expected = AtOnce(800, 600, 37), expectedSmaller = AtOnce(700, 500, 37);

    CWirbelixView& v = MakeView();
    v.m_Renderer.ScaleInBackground(true);
    v.OnSize(800, 600);
    Frame();
    // Pictures just loaded: nothing scaled yet, the centre black, no rotor.
    EXPECT_TRUE(v.m_Renderer.ScaledBackground().empty());
    EXPECT_EQ(At(400, 300), 0u);
    EXPECT_TRUE(Drawn().rotorRect.IsEmpty());

    FramesUntilScaled();
    v.m_Engine.SetAngle(37);
    Frame();
    EXPECT_TRUE(Same(Buffer(), expected));
    // The large background is not kept beside its scaled copy: another size reads it again.
    EXPECT_TRUE(v.m_Renderer.Background().empty());
    const std::uint32_t scaledWidth = v.m_Renderer.ScaledBackground().width();

    // A smaller window: the next frame keeps the scaled pictures, centred anew and cut to the
    // centre, with the rotor on them; then the new ones come in.
    v.OnSize(700, 500);
    Frame();
    EXPECT_EQ(v.m_Renderer.ScaledBackground().width(), scaledWidth);
    EXPECT_FALSE(Drawn().rotorRect.IsEmpty());
    EXPECT_NE(At(Drawn().pivotScreenX + 30, Drawn().pivotScreenY + 30), 0u) << "the background is shown";
    FramesUntilScaled();
    EXPECT_LT(v.m_Renderer.ScaledBackground().width(), scaledWidth);
    EXPECT_TRUE(Same(Buffer(), expectedSmaller));

    // A file that no longer holds the picture: the pictures shown stay.
    std::filesystem::remove(dir() + "/background.png");
    v.OnSize(800, 600);
    Frame();
    FramesUntilScaled();
    EXPECT_LT(v.m_Renderer.ScaledBackground().width(), scaledWidth);
    EXPECT_NE(At(Drawn().pivotScreenX + 30, Drawn().pivotScreenY + 30), 0u);
}

// The pictures of the larger layout, shown in a much narrower window until the new ones are
// scaled, reach past the centre: neither the lit section nor the rotor across it may leave
// anything in the bar columns, which nothing draws again.
TEST_F(ScaleInBackground, NothingOfTheOldScaleIsLeftInTheBarColumns) {
    const RasterImage expected = AtOnce(520, 500, 90, true);
    CWirbelixView& v = MakeView();
    v.m_Renderer.ScaleInBackground(true);
    v.OnSize(800, 600);
    Frame();
    FramesUntilScaled();
    v.m_Engine.SetAngle(90);
    Light(v, 90);
    Frame();
    const std::uint32_t scaledWidth = v.m_Renderer.ScaledBackground().width();
    v.OnSize(520, 500);
    Frame();
    ASSERT_EQ(v.m_Renderer.ScaledBackground().width(), scaledWidth) << "the old scale is shown";
    FramesUntilScaled();
    EXPECT_TRUE(Same(Buffer(), expected));
}

TEST_F(ScaleInBackground, LoadingPicturesWhileTheyAreScaledWaitsAndStartsAfresh) {
    const RasterImage expected = AtOnce(800, 600, 0);
    CWirbelixView& v = MakeView();
    v.m_Renderer.ScaleInBackground(true);
    v.OnSize(800, 600);
    Frame();  // asks for the scaled pictures
    // The pictures are read again while the scaling thread may be reading them.
    v.LoadPictures();
    v.m_Renderer.Relayout();
    Frame();
    FramesUntilScaled();
    EXPECT_TRUE(Same(Buffer(), expected));
}

TEST_F(ScaleInBackground, TheUsersFilesAreReadWhileTheWindowGoesOn) {
    const RasterImage expected = AtOnce(800, 600, 0);
    CWirbelixView& v = MakeWindowView(800, 600);
    Frame();
    // Still being read (the first frame comes before the reading can have ended or, if it has,
    // takes the pictures and asks for them scaled): the centre is black.
    EXPECT_TRUE(v.m_Renderer.ScaledBackground().empty());
    EXPECT_EQ(At(400, 300), 0u);
    FramesUntilScaled();
    EXPECT_EQ(v.m_CustomPictures, 1);
    EXPECT_TRUE(ws_.messages.empty());
    EXPECT_TRUE(Same(Buffer(), expected));
}

TEST_F(ScaleInBackground, AFileThatCannotBeReadIsToldWhenTheReadingEndsAndTheBuiltInPairIsShown) {
    StoreText("RotorPath", dir() + "/missing.png");
    CWirbelixView& v = MakeWindowView(800, 600);
    Frame();
    FramesUntilScaled();
    ASSERT_EQ(ws_.messages.size(), 1u);
    EXPECT_NE(ws_.messages[0].text.find("missing.png"), std::string::npos);
    EXPECT_EQ(v.m_CustomPictures, 0);
    EXPECT_EQ(v.m_Renderer.Background().width(), 1024u);  // the built-in dial
    EXPECT_FALSE(Drawn().rotorRect.IsEmpty());
}

}  // namespace
}  // namespace wirbelix::test
