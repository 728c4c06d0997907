#pragma once
// The two halves of tessara-cli. Loading Qt Gui and its dependencies costs more than a whole run
// of most commands on small inputs, so the executable holds no Qt: the commands that paint and the
// painting the others call when a picture is asked for live in a library next to the executable
// (tessara-cli-drawing.so), loaded the first time a picture is to be made. The executable exports
// its engine and diagram model to that library, so both halves share one copy of them and of the
// platform handlers.
#include <string>

#include "diagram/DiagramExport.h"

struct MismatchChartGeometry;

// What the library hands the executable. `size` guards against a library of another build.
struct DrawingLibraryEntries {
    unsigned size;
    // Runs a command of the library by name; 2 (usage error) for a name it does not hold.
    int (*runCommand)(const char* name, int argc, char** argv);
    bool (*writeCanvasPicture)(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                               DiagramPictureFormat format, const std::string& description);
    void (*paintMismatchPicture)(Canvas& canvas, const MismatchChartGeometry& chart);
    void (*releaseGuiApplication)();
};

// The library's one exported entry.
extern "C" const DrawingLibraryEntries* TessaraDrawingLibrary();
constexpr const char* DrawingLibraryEntryName = "TessaraDrawingLibrary";
constexpr const char* DrawingLibraryFileName = "tessara-cli-drawing.so";

// Executable side: runs a command that lives in the library (loading it first); 1 after a message
// when the library cannot be loaded.
int RunDrawingCommand(const char* name, int argc, char** argv);
