#pragma once
// Shared by the tests of the diagram's dialogs and windows.
#include <QApplication>
#include <QColorDialog>
#include <QImage>

#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"

// The diagram tests may have made a plain QGuiApplication for their canvases; widgets need a
// QApplication, so that one is replaced.
inline void EnsureWidgetApplication()
{
    if (QCoreApplication::instance() && !qobject_cast<QApplication*>(QCoreApplication::instance()))
        ReleaseGuiApplication();
    EnsureApplication();
}

// A ModalDriver action that picks `colour` in the colour dialog and accepts it.
inline ModalDriver::Action PickColour(TColor colour, TColor* offered = nullptr)
{
    return [colour, offered](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr) << "expected the colour dialog, got " << modal->windowTitle().toStdString();
        if (offered)
            *offered = Canvas::FromRgb(dialog->currentColor().rgb() & 0xFFFFFFu);
        dialog->setCurrentColor(QColor::fromRgb(Canvas::ToRgb(colour)));
        dialog->accept();
    };
}

// A ModalDriver action that cancels the colour dialog.
inline ModalDriver::Action CancelColour()
{
    return [](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    };
}

inline TColor PixelAt(const QImage& image, int x, int y)
{
    return Canvas::FromRgb(image.pixel(x, y) & 0xFFFFFFu);
}
