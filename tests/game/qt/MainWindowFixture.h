// The game's main window shown on the current Qt platform, with a settings file of its own per
// test: the window system, the frame (and with it the game view), 800 x 600, exposed.
#pragma once

#include <QTest>
#include <memory>

#include "game/GameView.h"
#include "game/qt/QtGameView.h"
#include "game/qt/QtWindowSystem.h"
#include "shell/SettingsFixture.h"
#include "shell/qt/CMainFrame.h"

namespace wirbelix {

class MainWindowFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        PrepareSettings();
        if (HasFatalFailure()) return;
        ws_ = std::make_unique<QtWindowSystem>();
        frame_ = std::make_unique<CMainFrame>(*ws_);
        frame_->resize(800, 600);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }
    void TearDown() override {
        frame_.reset();
        ws_.reset();
        SettingsFixture::TearDown();
    }
    CWirbelixView& View() { return frame_->gameView()->view(); }
    // Settings the window is to start with, written before it is made.
    virtual void PrepareSettings() {}

    std::unique_ptr<QtWindowSystem> ws_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace wirbelix
