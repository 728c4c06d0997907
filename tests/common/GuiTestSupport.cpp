#include "common/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "test_shell";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName("TESSARA");
}

ModalDriver::ModalDriver(std::vector<Action> actions) : actions_(std::move(actions))
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalDriver::~ModalDriver()
{
    timer_.stop();
}

void ModalDriver::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (modal != current_) {
        current_ = modal;
        ticksOnCurrent_ = 0;
        if (next_ < actions_.size()) {
            actions_[next_++](modal);
            return;
        }
    }
    // About three seconds on one modal widget that no action closed.
    if (++ticksOnCurrent_ > 300) {
        ++stray_;
        ADD_FAILURE() << "modal widget left open: " << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}
