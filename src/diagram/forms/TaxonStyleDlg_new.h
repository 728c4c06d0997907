#pragma once
// The pie chart definition of a node: its slices (individuals, fill pattern, colour) and its
// outline, with a preview. The drawing form presets the properties from the node, shows the
// dialog and on OK writes the values back through the model's style setters.
//
// The properties live in storage of this unit, not in the dialog object, so they keep their
// values from one use of the dialog to the next.
#include <QDialog>

#include <cstdint>
#include <vector>

#include "diagram/Dia_File.h"

class Canvas;
class ColourBox;
class PreviewImage;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

using TPieColours = std::vector<TColor>;
using TPiePatterns = std::vector<uint8_t>;
using TPieFrequencies = std::vector<int32_t>;

class TTaxonStyleDlg_new : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 687;
    static constexpr int kClientHeight = 494;
    static constexpr int kPreviewSize = 85;

    explicit TTaxonStyleDlg_new(QWidget* parent = nullptr);
    ~TTaxonStyleDlg_new() override;

    // --- properties ---
    void SetNodeFrequency(int32_t frequency);
    int32_t LineWidth() const;
    // Accepts only 1..4; any other width keeps the previous one.
    void SetLineWidth(int32_t width);
    TColor LineColor() const;
    void SetLineColor(TColor color);
    uint8_t LineStyle() const;
    void SetLineStyle(uint8_t style);
    bool ApplyAllTaxa() const;
    void SetApplyAllTaxa(bool on);
    bool ApplyAllMedians() const;
    void SetApplyAllMedians(bool on);
    TPieColours PieColours() const;
    void SetPieColours(TPieColours colours);
    TPiePatterns PiePatterns() const;
    void SetPiePatterns(TPiePatterns patterns);
    TPieFrequencies PieFrequencies() const;
    void SetPieFrequencies(TPieFrequencies frequencies);

    // Number of slices shown.
    int SliceCount() const { return sliceCount_; }
    // The preview as last painted.
    const QImage& PreviewPicture() const;

    // --- event handlers ---
    void FormShow();
    void SpinLineWidthChange();
    void ComboLineStyleChange();
    void ChangeLineColorBtnClick();
    void CheckApplyAllTaxaClick();
    void CheckApplyAllMediansClick();
    void FrequencySpinChange(QObject* sender);
    void PatternComboChange(QObject* sender);
    void ChangeColourBtnClick(QObject* sender);
    void RemovePieBtnClick(QObject* sender);
    void AddPieBtnClick();
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One row of the slice list, its controls in the order they stand.
    struct TPieEntry {
        QLabel* IndividualsLabel = nullptr;
        QSpinBox* FrequencySpin = nullptr;
        QLabel* PatternLabel = nullptr;
        QComboBox* PatternCombo = nullptr;
        QLabel* ColourLabel = nullptr;
        ColourBox* Colour = nullptr;
        QPushButton* ChangeColourBtn = nullptr;
        QPushButton* RemovePieBtn = nullptr;
        std::vector<QWidget*> Controls() const;
    };

    void createRow(int n);
    void showRowValues(int n);
    // Row number of a row control (the digits ending its name); 1 when they cannot be read.
    static int rowOf(const QObject* control);
    void paintPreview(Canvas& canvas) const;
    void changed();

    QSpinBox* spinLineWidth_ = nullptr;
    ColourBox* imgLineColor_ = nullptr;
    QPushButton* changeLineColorBtn_ = nullptr;
    QComboBox* comboLineStyle_ = nullptr;
    PreviewImage* preview_ = nullptr;
    QCheckBox* checkApplyAllTaxa_ = nullptr;
    QCheckBox* checkApplyAllMedians_ = nullptr;
    QScrollArea* pieScrollBox_ = nullptr;
    QWidget* pieRows_ = nullptr;
    QPushButton* addPieBtn_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    QPushButton* cancelBtn_ = nullptr;

    int sliceCount_ = 0;
    std::vector<TPieEntry> entries_;
    bool filling_ = false;  // controls are being set from the properties
};
