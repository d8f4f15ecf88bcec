// HistoryDialog: "Verlauf und Statistik". Shows the spins of the history, newest first; for a
// chosen group of spinners how often each section won against how often a fair dial would give
// it, as numbers, as a plot and as the chi-square test's p-value (the judgement of
// `wirbelix --simulate`); and exports the whole history as CSV ("Exportieren...").
//
// Thread contract: window (GUI) thread only. The history is read by the caller and handed in.
#pragma once

#include <QDialog>
#include <vector>

#include "settings/SpinHistory.h"
#include "shell/HistoryReport.h"

class QComboBox;
class QLabel;
class QTableView;
class QTableWidget;

namespace wirbelix {

class LandingPlot;

class HistoryDialog : public QDialog {
    Q_OBJECT

public:
    HistoryDialog(std::vector<SpinRecord> spins, QWidget* parent = nullptr);

    // Judges the group's spins and shows the figures (the group box's choice).
    void ShowGroup(Spinners who);
    // Writes the history as CSV to path. False, with the German reason in *why, on failure; the
    // file is then as it was.
    bool ExportTo(const QString& path, QString* why) const;

private:
    void Export();

    std::vector<SpinRecord> spins_;
    QTableView* table_ = nullptr;
    QComboBox* who_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableWidget* sections_ = nullptr;
    LandingPlot* plot_ = nullptr;
};

// Reads the history and shows the dialog; a history that cannot be read is said in a box.
void ShowHistoryDialog(QWidget* parent);

}  // namespace wirbelix
