/*
 * Sets up the common text style dialog for link labels; the check box flags FirstClass and
 * SecondClass stand for the complete link and for all links.
 */
#include "diagram/forms/MutationPropertiesDlg.h"

namespace {

// Made on the first call and kept until the program ends, so each dialog instance is handed the
// same object.
TextStyleProperties& Properties()
{
    static TextStyleProperties properties;
    return properties;
}

}  // namespace

TMutationPropertiesDlg::TMutationPropertiesDlg(QWidget* parent)
    : TextStyleDialog(Properties(),
                      {"MutationPropertiesDlg", "Define text style", "CheckApplyToLink", "Apply to complete link",
                       "CheckApplyToAllLinks", "Apply to all links", 6},
                      parent)
{
}

bool TMutationPropertiesDlg::ApplyToLink() const { return properties_.FirstClass; }
void TMutationPropertiesDlg::SetApplyToLink(bool on) { properties_.FirstClass = on; }
bool TMutationPropertiesDlg::ApplyToAllLinks() const { return properties_.SecondClass; }
void TMutationPropertiesDlg::SetApplyToAllLinks(bool on) { properties_.SecondClass = on; }
