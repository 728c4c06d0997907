// The GUI program: application title, platform handlers, the main form, the message loop.
#include "shell/forms/QtPlatformHandlers.h"
#include "shell/forms/User_Menue.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("TESSARA");
    InstallQtPlatformHandlers();

    // Created maximised at Top 0, Left 0.
    TUser_Menue mainForm;
    mainForm.show();

    // TODO(statistics forms): create the statistics form TGraph_Stat here (Top 40, Left 0, minimise
    // button removed, minimised) and then the taxon-information form TTax_info (minimised). Both
    // live for the whole run and are shown by the drawing form.

    return app.exec();
}
