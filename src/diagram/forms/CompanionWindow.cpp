#include "diagram/forms/CompanionWindow.h"

#include <QCloseEvent>

CompanionWindow::CompanionWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
}

void CompanionWindow::ShowBeside(QWidget* drawingForm)
{
    drawingForm_ = drawingForm;
    if (drawingForm)
        drawingForm->setEnabled(false);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CompanionWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    setWindowState(windowState() | Qt::WindowMinimized);
    ClearList();
    if (drawingForm_)
        drawingForm_->setEnabled(true);
    drawingForm_ = nullptr;
}
