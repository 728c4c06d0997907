// The drawing form's commands that open the style dialogs, the statistics window and the
// taxon-information window.
#include "diagram/forms/Graphik_Menue.h"

#include "platform/Platform.h"

bool TGraphik_Menue::TaxonInformationMinimised() const { return true; }

void TGraphik_Menue::LinkStyleRightClick(int) {}
void TGraphik_Menue::MutationRightClick(int, int) {}
void TGraphik_Menue::NodeRightClick(int) {}
void TGraphik_Menue::NameRightClick(int) {}
void TGraphik_Menue::CmbColorSchemeChange() {}
void TGraphik_Menue::StatisticButtonClick() {}
void TGraphik_Menue::Image1DblClick() {}
