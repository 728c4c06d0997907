#pragma once
// Helpers for the tests of the drawing form: a shown form with scripted answers, files opened
// through the open dialog, and pixels of the form's image.
#include <QImage>
#include <QPoint>
#include <QTest>

#include <memory>
#include <string>

#include "common/GuiTestSupport.h"
#include "diagram/Canvas.h"
#include "diagram/Layout.h"
#include "diagram/forms/Graphik_Menue.h"
#include "platform/Platform.h"

// The pixel at which node i is drawn.
inline QPoint NodePixel(const TNetwork_Diagramm& d, int i)
{
    return QPoint(static_cast<int>(std::lround(d.Taxon(i).X + d.ImageCenterX - d.DiagramCenterX)),
                  static_cast<int>(std::lround(d.Taxon(i).Y + d.ImageCenterY - d.DiagramCenterY)));
}

inline TColor ImagePixel(const QImage& image, QPoint p) { return Canvas::FromRgb(image.pixel(p) & 0xFFFFFF); }

struct DrawingForm {
    platform::Recorder recorder;
    std::unique_ptr<TGraphik_Menue> form;

    DrawingForm()
    {
        EnsureApplication();
        form = std::make_unique<TGraphik_Menue>(QSize(1024, 768));
        form->show();
    }
    ~DrawingForm()
    {
        // Nothing may ask on the way out.
        form->DiagramSaved = true;
        form.reset();
    }
    TDrawNetwork_Diagramm& d() { return *form->diagram(); }
    const QImage& image() { return form->Image1->image(); }

    // The next file dialog answers `file` (nullopt: cancelled) at `filter`. The recorder takes
    // its scripted answers in order over its whole life, so scripts are appended.
    void Script(std::optional<std::string> file, int filter = 1)
    {
        recorder.fileNames.push_back(std::move(file));
        recorder.filterIndexes.push_back(filter);
    }
    void Answer(bool yes) { recorder.answers.push_back(yes); }
    // Non-white pixels of the image inside `box`.
    int Ink(const QRect& box)
    {
        int ink = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (image().valid(x, y) && ImagePixel(image(), QPoint(x, y)) != ColorWhite)
                    ++ink;
        return ink;
    }

    // Opens `file` through the open dialog left at `filter`, with `answers` to the questions.
    void Open(const std::string& file, int filter, std::vector<bool> answers = {})
    {
        Script(file, filter);
        recorder.answers.insert(recorder.answers.end(), answers.begin(), answers.end());
        recorder.questions.clear();
        recorder.messages.clear();
        form->Open1Click();
    }
    // Opens a network and runs the layout to the finished view (torso question answered No).
    void OpenFinished(const std::string& file, int filter, std::vector<bool> answers = {})
    {
        answers.push_back(false);  // the torso question
        Open(file, filter, answers);
        form->FinalizeButtonClick();
    }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(form->Image1, button, Qt::NoModifier, p);
        QTest::mouseRelease(form->Image1, button, Qt::NoModifier, p);
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(form->Image1, Qt::LeftButton, Qt::NoModifier, from);
        // In steps, as a hand moves the mouse.
        for (int k = 1; k <= 4; ++k)
            QTest::mouseMove(form->Image1, from + (to - from) * k / 4);
        QTest::mouseRelease(form->Image1, Qt::LeftButton, Qt::NoModifier, to);
    }
};
