#pragma once
// Forms are laid out for a 1024x768 screen; on any other screen they are resized and their
// contents rescaled (see ComputeScreenScaling in shell/Oberflaeche.h for the arithmetic).
#include <QSize>

class QWidget;

// The size of the screen the program runs on (1024x768 when no screen is known).
QSize ScreenSizeForScaling();

// Gives `form` its size for `screen` (its design size on a 1024x768 screen) and, when the
// screen differs, rescales fonts, fixed sizes and the geometry of freely placed children by
// the smaller of the two screen ratios.
void ApplyScreenScaling(QWidget& form, QSize designSize, QSize screen);
