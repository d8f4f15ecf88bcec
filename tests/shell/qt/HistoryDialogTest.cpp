// "Verlauf und Statistik": the spins newest first, the judgement of a chosen group, the export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/HistoryReport.h"
#include "shell/qt/HistoryDialog.h"

namespace wirbelix {
namespace {

SpinRecord Spin(std::int64_t id, int player, bool fromStart, int section, int holdMs) {
    SpinRecord r;
    r.id = id;
    r.game = 1;
    r.timeMs = 1'765'623'302'000 + id * 60'000;
    r.player = player;
    r.fromStart = fromStart;
    r.section = section;
    r.sections = 3;
    r.holdMs = holdMs;
    r.strength = holdMs / 2000.0;
    r.turns = 3.0;
    return r;
}

std::vector<SpinRecord> ThreeSpins() {
    return {Spin(1, 0, false, 1, 400), Spin(2, 1, false, 3, 1500), Spin(3, 0, true, 1, 2000)};
}

TEST(HistoryDialog, ListsTheSpinsNewestFirstAndJudgesTheChosenGroup) {
    HistoryDialog dialog(ThreeSpins());
    auto* table = dialog.findChild<QTableView*>("spins");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), "Start");
    EXPECT_EQ(table->model()->index(0, 3).data().toString(), "1 von 3");
    EXPECT_EQ(table->model()->index(1, 2).data().toString(), "Zweiter Spieler");
    EXPECT_EQ(table->model()->index(1, 4).data().toString(), "1.500 ms");
    EXPECT_EQ(table->model()->index(2, 5).data().toString(), "0,20");

    auto* summary = dialog.findChild<QLabel*>("summary");
    auto* sections = dialog.findChild<QTableWidget*>("sections");
    ASSERT_TRUE(summary && sections);
    const LandingStatistics all = JudgeHistory(ThreeSpins(), Spinners::kAll).landings;
    EXPECT_TRUE(summary->text().startsWith("3 Drehungen mit 3 Abschnitten. Chi-Quadrat 2,00 bei 2 Freiheitsgraden, p = "))
        << summary->text().toStdString();
    EXPECT_TRUE(summary->text().contains(QLocale(QLocale::German).toString(all.pValue, 'f', 3)));
    EXPECT_TRUE(summary->text().contains("mindestens 15 Drehungen")) << "too few spins for the test were not said";
    ASSERT_EQ(sections->rowCount(), 3);
    EXPECT_EQ(sections->item(0, 1)->text(), "2");
    EXPECT_EQ(sections->item(2, 1)->text(), "1");
    EXPECT_EQ(sections->item(0, 2)->text(), "1,0");

    dialog.findChild<QComboBox*>("who")->setCurrentIndex(2);  // "Zweiter Spieler"
    EXPECT_TRUE(summary->text().startsWith("1 Drehung mit 3 Abschnitten.")) << summary->text().toStdString();
    EXPECT_EQ(sections->item(0, 1)->text(), "0");
    EXPECT_EQ(sections->item(2, 1)->text(), "1");

    HistoryDialog empty({});
    EXPECT_EQ(empty.findChild<QLabel*>("summary")->text(), "Noch keine Drehungen.");
    EXPECT_FALSE(empty.findChild<QPushButton*>("export")->isEnabled());
}

TEST(HistoryDialog, ExportsTheWholeHistoryAsCsvAndSaysWhyItCannot) {
    char pattern[] = "/tmp/wirbelix-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    HistoryDialog dialog(ThreeSpins());
    QString why;
    const std::string path = dir + "/verlauf.csv";
    ASSERT_TRUE(dialog.ExportTo(QString::fromStdString(path), &why)) << why.toStdString();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), HistoryCsv(ThreeSpins()));

    const std::string pipe = dir + "/pipe.csv";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(dialog.ExportTo(QString::fromStdString(pipe), &why));  // at once: nobody reads it
    EXPECT_EQ(why, QString::fromUtf8("sie ist keine gewöhnliche Datei"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wirbelix
