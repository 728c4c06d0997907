/*
 * Sets up the common text style dialog for taxon names; the flag FirstClass stands for all taxa
 * and SecondClass for all median vectors.
 */
#include "diagram/forms/TaxonNamePropertiesDlg.h"

namespace {

// Instances of this dialog share this one object; the mutation dialog has a separate one of its
// own.
TextStyleProperties& Properties()
{
    static TextStyleProperties properties;
    return properties;
}

}  // namespace

TTaxonNamePropertiesDlg::TTaxonNamePropertiesDlg(QWidget* parent)
    : TextStyleDialog(Properties(),
                      {"TaxonNamePropertiesDlg", "Define taxon name properties", "CheckApplyToTaxa",
                       "Apply to all taxa", "CheckApplyToMedians", "Apply to all median vectors", 4},
                      parent)
{
}

bool TTaxonNamePropertiesDlg::ApplyToTaxa() const { return properties_.FirstClass; }
void TTaxonNamePropertiesDlg::SetApplyToTaxa(bool on) { properties_.FirstClass = on; }
bool TTaxonNamePropertiesDlg::ApplyToMedians() const { return properties_.SecondClass; }
void TTaxonNamePropertiesDlg::SetApplyToMedians(bool on) { properties_.SecondClass = on; }
