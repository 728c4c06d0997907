#pragma once
// The choice of sites and samples when a form opens a VCF: a region (a chromosome, or a
// stretch of one) and the samples, all by default, as the command line's --region and
// --samples choose them.
#include <QDialog>

#include <optional>
#include <string>

#include "data/Vcf.h"

class QComboBox;
class QLabel;
class QListWidget;

class TVcfSelectionDlg : public QDialog {
    Q_OBJECT
public:
    TVcfSelectionDlg(const std::string& fileName, const VcfHeaderSummary& header, QWidget* parent = nullptr);

    // The choice as the controls show it: an empty region for all sites, no sample names when
    // every sample is ticked.
    VcfSelection Selection() const;
    void SetAllSamples(bool ticked);
    // Ticks the samples a list file names (one a line, as the command line's --samples reads
    // it) and no other; names the file does not hold are reported by name. A list that cannot
    // be read, or names none of the file's samples, leaves the ticks as they were.
    void LoadSampleList(const std::string& listFile);
    // "Load list...": asks for the list file, then LoadSampleList.
    void LoadListBtnClick();
    // OK: refused (with a message) while no sample is ticked.
    void OKBtnClick();

    QComboBox* RegionCombo = nullptr;
    QListWidget* SampleList = nullptr;
    QLabel* CountLabel = nullptr;

private:
    void showCount();
};

// Before a form opens `fileName`: for a VCF the dialog above (the file's header read for its
// chromosomes and samples), for any other file nothing. The selection to open it with, or
// nothing when the user cancelled.
std::optional<VcfSelection> AskVcfSelection(QWidget* parent, const std::string& fileName);
