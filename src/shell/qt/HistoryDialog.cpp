#include "shell/qt/HistoryDialog.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ReplaceFile.h"
#include "platform/qt/DialogSetUp.h"
#include "platform/qt/GermanMessageBox.h"
#include "platform/qt/Utf8Text.h"
#include "settings/SettingsStore.h"
#include "spin/SpinResult.h"

namespace wirbelix {

namespace {

const QLocale& German() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// The spins, newest first, as a table.
class SpinTable final : public QAbstractTableModel {
public:
    explicit SpinTable(const std::vector<SpinRecord>& spins, QObject* parent)
        : QAbstractTableModel(parent), spins_(spins) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(spins_.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* const kHeads[] = {"Zeit", "Spiel", "Spieler", "Abschnitt", "Haltezeit", "Stärke",
                                             "Umdrehungen"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7) return {};
        return QString::fromUtf8(kHeads[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const SpinRecord& r = spins_[spins_.size() - 1 - static_cast<std::size_t>(index.row())];
        if (role == Qt::TextAlignmentRole)
            return index.column() == 0 || index.column() == 2 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                              : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case 0: return German().toString(QDateTime::fromMSecsSinceEpoch(r.timeMs), "dd.MM.yyyy HH:mm:ss");
            case 1: return QString::number(r.game);
            case 2: return QString::fromUtf8(SpinnerName(r.player, r.fromStart));
            case 3: return QStringLiteral("%1 von %2").arg(r.section).arg(r.sections);
            case 4: return German().toString(r.holdMs) + QStringLiteral(" ms");
            case 5: return German().toString(r.strength, 'f', 2);
            case 6: return German().toString(r.turns, 'f', 2);
            default: return {};
        }
    }

private:
    const std::vector<SpinRecord>& spins_;
};

// "1 Drehung", "2 Drehungen".
QString SpinCount(std::uint64_t n) {
    return n == 1 ? QStringLiteral("1 Drehung") : QStringLiteral("%1 Drehungen").arg(static_cast<qulonglong>(n));
}

}  // namespace

// The counts of each section as bars, with the fair dial's count as a line across them.
class LandingPlot final : public QWidget {
public:
    explicit LandingPlot(QWidget* parent) : QWidget(parent) {
        setMinimumSize(320, 160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void Show(const LandingStatistics& judged) {
        judged_ = judged;
        QString text = QStringLiteral("Gewinne je Abschnitt:");
        for (std::size_t i = 0; i < judged.landings.size(); ++i)
            text += QStringLiteral(" %1: %2").arg(i + 1).arg(static_cast<qulonglong>(judged.landings[i]));
        setAccessibleName(QStringLiteral("Diagramm"));
        setAccessibleDescription(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const auto& counts = judged_.landings;
        if (counts.empty() || judged_.spins == 0) {
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Noch keine Drehungen"));
            return;
        }
        const QFontMetrics fm = fontMetrics();
        const int labelHeight = fm.height() + 4;
        const QRect area = rect().adjusted(8, labelHeight + 4, -8, -labelHeight);
        const double top = std::max(static_cast<double>(*std::max_element(counts.begin(), counts.end())),
                                    judged_.expected) * 1.1;
        const int n = static_cast<int>(counts.size());
        const double slot = static_cast<double>(area.width()) / n;
        auto yOf = [&](double value) { return area.bottom() - static_cast<int>(std::lround(value / top * area.height())); };
        const QColor bar = palette().color(QPalette::Highlight);
        for (int i = 0; i < n; ++i) {
            const int x0 = area.left() + static_cast<int>(slot * i + slot * 0.15);
            const int x1 = area.left() + static_cast<int>(slot * (i + 1) - slot * 0.15);
            const int y = yOf(static_cast<double>(counts[static_cast<std::size_t>(i)]));
            p.fillRect(QRect(QPoint(x0, y), QPoint(x1, area.bottom())), bar);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QRect(x0 - 10, area.bottom() + 2, x1 - x0 + 20, labelHeight), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(i + 1));
            p.drawText(QRect(x0 - 10, y - labelHeight, x1 - x0 + 20, labelHeight), Qt::AlignHCenter | Qt::AlignBottom,
                       QString::number(counts[static_cast<std::size_t>(i)]));
        }
        // The fair dial's count: a dashed line across all bars.
        QPen fair(palette().color(QPalette::Text), 2, Qt::DashLine);
        p.setPen(fair);
        const int y = yOf(judged_.expected);
        p.drawLine(area.left(), y, area.right(), y);
    }

private:
    LandingStatistics judged_;
};

HistoryDialog::HistoryDialog(std::vector<SpinRecord> spins, QWidget* parent)
    : QDialog(parent), spins_(std::move(spins)) {
    SetUpDialog(*this, "Verlauf und Statistik");
    auto* layout = new QVBoxLayout(this);

    auto* recentBox = new QGroupBox(QStringLiteral("Letzte Drehungen (%1)").arg(static_cast<qulonglong>(spins_.size())), this);
    auto* recentLayout = new QVBoxLayout(recentBox);
    table_ = new QTableView(recentBox);
    table_->setObjectName("spins");
    table_->setModel(new SpinTable(spins_, table_));
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setAccessibleName(QStringLiteral("Letzte Drehungen"));
    recentLayout->addWidget(table_);
    layout->addWidget(recentBox, 1);

    auto* fairBox = new QGroupBox(QStringLiteral("Fairness"), this);
    auto* fairLayout = new QVBoxLayout(fairBox);
    auto* whoRow = new QHBoxLayout;
    auto* whoLabel = new QLabel(QStringLiteral("&Drehungen von:"), fairBox);
    who_ = new QComboBox(fairBox);
    who_->setObjectName("who");
    for (const char* text : {"Allen Spielern", "Erster Spieler", "Zweiter Spieler", "Start"})
        who_->addItem(QString::fromUtf8(text));
    whoLabel->setBuddy(who_);
    whoRow->addWidget(whoLabel);
    whoRow->addWidget(who_);
    whoRow->addStretch();
    fairLayout->addLayout(whoRow);
    summary_ = new QLabel(fairBox);
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fairLayout->addWidget(summary_);
    auto* figures = new QHBoxLayout;
    sections_ = new QTableWidget(fairBox);
    sections_->setObjectName("sections");
    sections_->setColumnCount(3);
    sections_->setHorizontalHeaderLabels(
        {QStringLiteral("Abschnitt"), QStringLiteral("Gewonnen"), QStringLiteral("Faires Rad")});
    sections_->verticalHeader()->hide();
    sections_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sections_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    sections_->setAccessibleName(QStringLiteral("Gewinne je Abschnitt"));
    figures->addWidget(sections_);
    plot_ = new LandingPlot(fairBox);
    plot_->setObjectName("plot");
    figures->addWidget(plot_, 1);
    fairLayout->addLayout(figures);
    layout->addWidget(fairBox, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto* exportButton = buttons->addButton(QStringLiteral("&Exportieren..."), QDialogButtonBox::ActionRole);
    exportButton->setObjectName("export");
    exportButton->setEnabled(!spins_.empty());
    auto* close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(exportButton, &QPushButton::clicked, this, &HistoryDialog::Export);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(who_, &QComboBox::currentIndexChanged, this, [this](int i) { ShowGroup(static_cast<Spinners>(i)); });
    ShowGroup(Spinners::kAll);
    resize(720, 640);
}

void HistoryDialog::ShowGroup(Spinners who) {
    if (who_->currentIndex() != static_cast<int>(who)) who_->setCurrentIndex(static_cast<int>(who));  // calls back
    const HistoryJudgement j = JudgeHistory(spins_, who);
    const LandingStatistics& s = j.landings;
    QString text;
    if (s.spins == 0) {
        text = spins_.empty() ? QStringLiteral("Noch keine Drehungen.")
                              : QStringLiteral("Keine Drehungen mit %1 Abschnitten in dieser Auswahl.").arg(j.sections);
    } else {
        text = QStringLiteral("%1 mit %2 Abschnitten. Chi-Quadrat %3 bei %4 Freiheitsgraden, p = %5: ")
                   .arg(SpinCount(s.spins))
                   .arg(j.sections)
                   .arg(German().toString(s.chiSquare, 'f', 2))
                   .arg(s.degreesOfFreedom)
                   .arg(German().toString(s.pValue, 'f', 3));
        text += s.pValue < 0.05 ? QStringLiteral("Die Abschnitte sind auffällig ungleich verteilt (p < 0,05).")
                                : QStringLiteral("Nichts spricht gegen ein faires Rad.");
        // The test's approximation holds from about five expected wins per section on.
        if (s.expected < 5.0)
            text += QStringLiteral(" Für ein verlässliches Urteil sind mindestens %1 Drehungen nötig.").arg(5 * j.sections);
    }
    if (j.skipped > 0)
        text += QStringLiteral(" (%1 mit einer anderen Zahl von Abschnitten %2 nicht mitgezählt.)")
                    .arg(SpinCount(j.skipped), j.skipped == 1 ? QStringLiteral("ist") : QStringLiteral("sind"));
    summary_->setText(text);

    sections_->setRowCount(static_cast<int>(s.landings.size()));
    for (int i = 0; i < static_cast<int>(s.landings.size()); ++i) {
        const QString cells[3] = {QString::number(i + 1), QString::number(s.landings[static_cast<std::size_t>(i)]),
                                  German().toString(s.expected, 'f', 1)};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sections_->setItem(i, c, item);
        }
    }
    plot_->Show(s);
}

bool HistoryDialog::ExportTo(const QString& path, QString* why) const {
    std::string reason;
    if (ReplaceFile(path.toStdString(), HistoryCsv(spins_), &reason)) return true;
    if (why) *why = FromUtf8(reason);
    return false;
}

void HistoryDialog::Export() {
    QFileDialog files(this, QStringLiteral("Verlauf exportieren"));
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.setFileMode(QFileDialog::AnyFile);
    files.setNameFilters({QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("Alle Dateien (*)")});
    files.setDefaultSuffix(QStringLiteral("csv"));
    files.setDirectory(QDir::home());
    files.selectFile(QStringLiteral("wirbelix-verlauf.csv"));
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty()) return;
    const QString path = files.selectedFiles().front();
    QString why;
    if (ExportTo(path, &why)) return;
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    QStringLiteral("Der Verlauf konnte nicht als %1 gespeichert werden (%2).").arg(path, why),
                    QMessageBox::Ok, this);
    UseGermanButtonTexts(box);
    box.exec();
}

void ShowHistoryDialog(QWidget* parent) {
    std::vector<SpinRecord> spins;
    if (const int err = SpinHistory::Load(&spins); err != kErrorSuccess) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Verlauf und Statistik"),
                        QStringLiteral("Der Verlauf kann nicht gelesen werden (Fehler %1).").arg(err), QMessageBox::Ok,
                        parent);
        UseGermanButtonTexts(box);
        box.exec();
        return;
    }
    HistoryDialog dialog(std::move(spins), parent);
    dialog.exec();
}

}  // namespace wirbelix
