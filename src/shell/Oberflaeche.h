#pragma once
// Routines and run-state of the application shell that engines and forms share.
#include <string>

// Run-state globals (GUI thread only).
extern std::string DataTypeCode;     // "multistate", "binary", "amino", "rflp", "ychrom", "autosomal", "mixed"
extern bool CreateNewDataSet;        // chooser opened by "Ma&nual" (true) or "&Import rdf file"
extern bool RdfEditorCancelled;
extern bool StrEditorCancelled;
extern int ChartBaseWidth;           // 800 on a 1024x768 screen
extern int ChartBaseHeight;          // 600 on a 1024x768 screen
extern double LastPumpTime;          // days, as Now() returns

// Makes `fileName` end in "." + `extension`. A name whose last four characters already equal
// the dot and the extension (case-sensitive) is left alone; otherwise the text from the last
// "." on is removed (if there is one) and the dot and extension are appended.
void ForceExtension(const std::string& extension, std::string& fileName);

// Called inside long loops: when more than 3.787e-5 days (about 3.27 s) have passed since the
// last call, sleeps 3 ms and lets pending window messages be processed. Always records the time.
void KeepResponsive();

// The screen-scaling rule: forms are designed for 1024x768 and rescaled on other screens.
struct ScreenScaling {
    bool scaled = false;     // false on an exact 1024x768 screen: nothing changes
    int width = 0;           // new form width
    int height = 0;          // new form height
    int ratioNumerator = 1;  // contents rescaled by ratioNumerator : ratioDenominator
    int ratioDenominator = 1;
};
ScreenScaling ComputeScreenScaling(int screenWidth, int screenHeight, int formWidth, int formHeight);

// The chart area for a screen: 800x600 at 1024x768, otherwise round(w*800/1024) x round(h*600/768).
void ComputeChartBase(int screenWidth, int screenHeight, int& chartWidth, int& chartHeight);
