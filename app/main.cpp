// The GUI program: application title, platform handlers, the main form, the message loop.
#include "diagram/forms/Graph_Stat.h"
#include "diagram/forms/Graphik_Menue.h"
#include "diagram/forms/Tax_info.h"
#include "platform/Platform.h"
#include "shell/forms/FormScaling.h"
#include "shell/forms/QtPlatformHandlers.h"
#include "shell/forms/User_Menue.h"
#include "ToolFormRegistrations.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <QFileInfo>
#include <QTimer>

namespace {

// A file named on the command line (a double click in the file manager): result files and
// diagrams open in the drawing form, as File > Open there would open them.
void OpenFileAtStart(TUser_Menue& mainForm, const QString& argument)
{
    const std::string file = QFileInfo(argument).absoluteFilePath().toLocal8Bit().toStdString();
    const QString extension = QFileInfo(argument).suffix().toLower();
    if (extension != "out" && extension != "sto" && extension != "dia" && extension != "fdi") {
        ShowMessage("Tessara opens network result files (.out, .sto) and diagrams (.dia, .fdi) given to it at "
                    "start; other files are opened from its menus.");
        return;
    }
    mainForm.OpenToolFormClick(ToolFormKind::DrawNetwork);
    if (auto* drawing = qobject_cast<TGraphik_Menue*>(mainForm.ToolForm(ToolFormKind::DrawNetwork)))
        drawing->OpenFileNamed(file);
}

}  // namespace

const char* const kHelp =
    "usage: tessara [FILE]\n"
    "\n"
    "Opens the Tessara window: data entry, network calculations (median joining, reduced\n"
    "median, star contraction, MP), the drawing form, time estimates, mismatch distributions,\n"
    "population statistics and forward simulation. FILE, when given, is a network result file\n"
    "(.out, .sto) or a diagram (.dia, .fdi), opened in the drawing form. tessara-cli does the\n"
    "same work without windows.\n"
    "\n"
    "  --help      print this text\n"
    "  --version   print the program name and version\n";

int main(int argc, char** argv)
{
    // Answered before any window system is needed, as every program answers them.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("TESSARA %s\n", kProgramVersion);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("TESSARA");
    InstallQtPlatformHandlers();

    // Created maximised at Top 0, Left 0.
    TUser_Menue mainForm(ProgramToolForms());
    mainForm.show();

    // The statistics and taxon-information windows live for the whole run, minimised and out
    // of sight until the drawing form shows them.
    TGraph_Stat statistics;
    statistics.move(0, 40);
    KeepInsideAvailableScreen(statistics);
    statistics.setWindowState(Qt::WindowMinimized);
    Graph_Stat = &statistics;
    TTax_info taxonInformation;
    taxonInformation.setWindowState(Qt::WindowMinimized);
    Tax_info = &taxonInformation;

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString file = arguments.at(1);
        QTimer::singleShot(0, &mainForm, [&mainForm, file] { OpenFileAtStart(mainForm, file); });
    }

    const int result = app.exec();
    Graph_Stat = nullptr;
    Tax_info = nullptr;
    return result;
}
