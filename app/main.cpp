// The GUI program. The shell's start sequence replaces this minimal window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("TESSARA");
    QMainWindow window;
    window.setWindowTitle("Tessara 4.5");
    window.showMaximized();
    return app.exec();
}
