// "Tidy layout" in the drawing form's finished view: the command line's readable picture of the
// same network at the same size, and Undo puts the drawing form's layout back.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "common/TestSupport.h"
#include "diagram/forms/DrawingFormSupport.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(TidyLayoutForm, GivesTheCommandLinesPictureAndUndoTakesItBack)
{
    TempDir dir;
    const std::string data = dir.file("usflu.rdf");
    WriteFileBytes(data, ReadFileBytes(DataPath("real/usflu_H3N2_HA.rdf")));
    const std::string out = dir.file("usflu.out");
    ASSERT_EQ(RunCommand(quoted(CliPath()) + " mj " + quoted(data) + " -o " + quoted(out)).status, 0);

    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    EXPECT_TRUE(g.TidyButton->isHidden());  // only in the finished view
    f.OpenFinished(out, 1);
    ASSERT_FALSE(g.TidyButton->isHidden());
    const std::vector<TaxonType> before = f.d().Taxa;
    const int32_t centreX = f.d().ImageCenterX;
    const QImage formerView = f.image().copy();

    g.TidyButtonClick();
    EXPECT_TRUE(g.Tidied());
    EXPECT_TRUE(g.UndoButton->isEnabled());

    // The command line's default picture at the form's image size.
    const std::string png = dir.file("cli.png");
    const CommandResult r = RunCommand(quoted(CliPath()) + " draw " + quoted(out) + " --size " +
                                       std::to_string(f.image().width()) + "x" + std::to_string(f.image().height()) +
                                       " -o " + quoted(png));
    ASSERT_EQ(r.status, 0) << r.err;
    // The labels the picture left out are named in the form's message as on the command line.
    const size_t leftOut = r.err.find(" left out where no place was free");
    if (leftOut != std::string::npos) {
        const size_t start = r.err.rfind('\n', leftOut) + 1;
        const std::string line = r.err.substr(start, r.err.find('\n', leftOut) - start);
        ASSERT_FALSE(f.recorder.messages.empty());
        EXPECT_EQ(f.recorder.messages.back(), line);
    }
    QImage cli(QString::fromStdString(png));
    ASSERT_EQ(cli.size(), f.image().size());
    cli = cli.convertToFormat(QImage::Format_RGB32);
    const QImage form = f.image().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < cli.height(); ++y)
        for (int x = 0; x < cli.width(); ++x)
            if ((cli.pixel(x, y) & 0xFFFFFF) != (form.pixel(x, y) & 0xFFFFFF)) {
                ++differing;
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << cli.pixel(x, y) << " against "
                              << form.pixel(x, y) << std::dec;
            }
    EXPECT_EQ(differing, 0);

    g.UndoButtonClick();
    EXPECT_FALSE(g.Tidied());
    ASSERT_EQ(f.d().Taxa.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(f.d().Taxa[i].X, before[i].X);
        EXPECT_EQ(f.d().Taxa[i].Y, before[i].Y);
    }
    EXPECT_EQ(f.d().ImageCenterX, centreX);
    EXPECT_EQ(f.image(), formerView);
}
