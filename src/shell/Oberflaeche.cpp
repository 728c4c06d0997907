#include "shell/Oberflaeche.h"

#include "data/NumberFormat.h"

ScreenScaling ComputeScreenScaling(int screenWidth, int screenHeight, int formWidth, int formHeight)
{
    ScreenScaling s;
    s.width = formWidth;
    s.height = formHeight;
    if (screenWidth == 1024 && screenHeight == 768)
        return s;
    s.scaled = true;
    s.height = screenHeight * formHeight / 768;
    s.width = screenWidth * formWidth / 1024;
    // Compare screenHeight/768 with screenWidth/1024 exactly, in integers.
    if (static_cast<long long>(screenHeight) * 1024 > static_cast<long long>(screenWidth) * 768) {
        s.ratioNumerator = screenWidth;
        s.ratioDenominator = 1024;
    } else {
        s.ratioNumerator = screenHeight;
        s.ratioDenominator = 768;
    }
    return s;
}

void ComputeChartBase(int screenWidth, int screenHeight, int& chartWidth, int& chartHeight)
{
    if (screenWidth == 1024 && screenHeight == 768) {
        chartWidth = 800;
        chartHeight = 600;
        return;
    }
    chartWidth = static_cast<int>(RoundHalfEven(screenWidth * 800.0 / 1024.0));
    chartHeight = static_cast<int>(RoundHalfEven(screenHeight * 600.0 / 768.0));
}
