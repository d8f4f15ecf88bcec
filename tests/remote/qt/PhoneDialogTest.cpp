// The phones' dialog over a real phone server on the loopback interface and a fresh settings
// file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include "remote/PhoneInput.h"
#include "remote/qt/PhoneCodeOverlay.h"
#include "remote/qt/PhoneDialog.h"
#include "remote/qt/PhoneQrCode.h"
#include "remote/qt/QtPhoneServer.h"
#include "shell/SettingsFixture.h"

namespace wirbelix {
namespace {

class PhoneDialogTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        previous_ = SetPhoneServer(&server_);
        QTcpServer probe;  // a port that is free on the loopback interface
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port_ = probe.serverPort();
    }
    void TearDown() override {
        input_.Stop();
        SetPhoneServer(previous_);
        SettingsFixture::TearDown();
    }
    template <class T>
    T* Find(QDialog& dialog, const char* name) {
        auto* widget = dialog.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QStringList Items(QListWidget* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items;
    }

    InputTarget target_{InputTarget::Game{}};
    PhoneInput input_{target_};
    QtPhoneServer server_{QHostAddress::LocalHost};
    PhoneServer* previous_ = nullptr;
    int port_ = 0;
};

TEST_F(PhoneDialogTest, SwitchesTheServerShowsTheAddressAndListsThePhones) {
    EXPECT_FALSE(PhoneSettings::Load().enabled);  // off until switched on
    PhoneDialog dialog(input_);
    dialog.show();
    auto* address = Find<QLabel>(dialog, "address");
    auto* phones = Find<QListWidget>(dialog, "phones");
    EXPECT_EQ(address->text(), "Aus");

    Find<QSpinBox>(dialog, "port")->setValue(port_);
    Find<QCheckBox>(dialog, "enabled")->setChecked(true);
    ASSERT_TRUE(input_.State().running);
    EXPECT_TRUE(PhoneSettings::Load().enabled);
    EXPECT_EQ(PhoneSettings::Load().port, port_);
    const std::string url = input_.State().url;
    EXPECT_EQ(address->text().toStdString(), url);
    EXPECT_NE(url.find(":" + std::to_string(port_) + "/" + input_.State().key), std::string::npos);
    EXPECT_FALSE(Find<QLabel>(dialog, "qrCode")->pixmap().isNull());

    QWebSocket phone;
    phone.open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(port_) + "/" + input_.State().key + "/ws")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone.state() == QAbstractSocket::ConnectedState; }, 5000));
    phone.sendTextMessage(QString::fromUtf8("H 0 J\xc3\xbcrgen"));
    dialog.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog.Refresh();
        return Items(phones) == QStringList{QString::fromUtf8("J\xc3\xbcrgen \xe2\x80\x93 Erster Spieler")};
    }, 5000)) << Items(phones).join('|').toStdString();

    Find<QPushButton>(dialog, "newKey")->click();
    EXPECT_NE(address->text().toStdString(), url);
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone.state() == QAbstractSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(Items(phones), QStringList{"(noch keines)"});

    Find<QCheckBox>(dialog, "enabled")->setChecked(false);
    EXPECT_FALSE(input_.State().running);
    EXPECT_FALSE(PhoneSettings::Load().enabled);
    EXPECT_EQ(address->text(), "Aus");
}

TEST_F(PhoneDialogTest, APortThatIsTakenIsSaidInGerman) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, static_cast<quint16>(port_)));
    PhoneDialog dialog(input_);
    dialog.show();
    Find<QSpinBox>(dialog, "port")->setValue(port_);
    Find<QCheckBox>(dialog, "enabled")->setChecked(true);
    EXPECT_FALSE(input_.State().running);
    auto* error = Find<QLabel>(dialog, "error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith("Der Port " + QString::number(port_))) << error->text().toStdString();
}

TEST_F(PhoneDialogTest, TheCodeOverTheGameGoesWhenAPhoneJoins) {
    QWidget game;
    game.resize(800, 600);
    auto* off = new PhoneCodeOverlay(input_, &game);
    EXPECT_TRUE(off->findChildren<QLabel*>().back()->text().contains("ausgeschaltet"));
    delete off;

    ASSERT_TRUE(input_.Apply({true, port_}));
    QPointer<PhoneCodeOverlay> overlay = new PhoneCodeOverlay(input_, &game);
    EXPECT_TRUE(overlay->findChildren<QLabel*>().back()->text().contains(QString::fromStdString(input_.State().url)));
    EXPECT_EQ(overlay->geometry().center().x(), game.rect().center().x());

    QWebSocket phone;
    phone.open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(port_) + "/" + input_.State().key + "/ws")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.isNull(); }, 5000));
}

TEST(PhoneQrCode, HasTheQuietZoneAndTheFinderPatterns) {
    const QImage code = PhoneQrCode("http://192.168.1.20:48023/0123456789abcdef0123456789abcdef", 3);
    ASSERT_FALSE(code.isNull());
    ASSERT_EQ(code.width(), code.height());
    const int modules = code.width() / 3;
    EXPECT_EQ((modules - 8 - 21) % 4, 0);  // a version's size: 21 + 4 k modules and the zone
    auto dark = [&](int x, int y) { return qGray(code.pixel(x * 3 + 1, y * 3 + 1)) < 128; };
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(dark(k, k));
    // The three finder patterns: dark 7 x 7 ring corners, a light ring inside, a dark centre.
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{modules - 11, 4}, std::pair{4, modules - 11}}) {
        EXPECT_TRUE(dark(x, y) && dark(x + 6, y) && dark(x, y + 6) && dark(x + 6, y + 6));
        EXPECT_FALSE(dark(x + 1, y + 1));
        EXPECT_TRUE(dark(x + 3, y + 3));
    }
}

}  // namespace
}  // namespace wirbelix
