// The map window beside the drawing form: the places of the network's samples, the selection
// between map and network both ways, export of the scene on the screen, and a metadata table
// whose columns are picked in the window.
#include <gtest/gtest.h>

#include <map>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QLineEdit>
#include <QPushButton>

#include "common/TestSupport.h"
#include "diagram/forms/DrawingFormSupport.h"
#include "diagram/Traits.h"
#include "diagram/forms/MapWindow.h"

namespace {

// The median-joining network of the fixture's places, computed into `dir` as places.out.
void ComputePlacesNetwork(const TempDir& dir)
{
    const std::string rdf = dir.file("places.rdf");
    WriteFileBytes(rdf, ReadFileBytes(FixturePath("map/places.rdf")));
    ASSERT_EQ(RunCommand("'" + CliPath() + "' mj '" + rdf + "'").status, 0);
}

TEST(MapWindow, SelectionRunsBothWaysAndExportKeepsTheScene)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(ComputePlacesNetwork(dir));
    const std::string fdi = dir.file("places.fdi");
    ASSERT_EQ(RunCommand("'" + CliPath() + "' draw '" + dir.file("places.out") + "' -o '" + fdi + "'").status, 0);

    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    g.MapOfPlaces1Click();  // without a network: a message, no window
    EXPECT_EQ(g.mapWindow(), nullptr);
    EXPECT_NE(f.recorder.lastMessage().find("Open a network first"), std::string::npos);
    ASSERT_TRUE(g.OpenFileNamed(fdi));
    g.MapOfPlaces1Click();
    TMapWindow* map = g.mapWindow();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->hasMap());
    EXPECT_NE(f.recorder.lastMessage().find("Polar: latitude 95 is out of range"), std::string::npos);
    EXPECT_NE(map->statusText().find("6 samples in 3 places"), std::string::npos) << map->statusText();

    const auto& places = map->picture().Map.Places;
    ASSERT_EQ(places.size(), 3u);
    int paris = -1, darwin = -1;
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].Samples == 3)
            paris = static_cast<int>(i);
        if (places[i].Lon > 100)
            darwin = static_cast<int>(i);
    }
    ASSERT_GE(paris, 0);
    ASSERT_GE(darwin, 0);

    // A place clicked on the map rings its haplotypes on the network.
    const MapPlace p = places[static_cast<size_t>(paris)];  // a copy: the map is made again below
    map->ClickAt(p.X, p.Y);
    ASSERT_EQ(g.highlightedNodes(), p.Nodes);
    for (int node : p.Nodes) {
        const int r = std::max(f.d().NodeRadius(node, g.displayOptions()), 3) + 4;
        EXPECT_EQ(ImagePixel(f.image(), NodePixel(f.d(), node) + QPoint(r, 0)), 0xFF5A00) << node;
    }
    EXPECT_EQ(map->picture().Highlighted, std::vector<int>{paris});
    map->ClickAt(2, 2);  // off every pie: the selection is cleared
    EXPECT_TRUE(g.highlightedNodes().empty());

    // A node clicked on the network rings the places where it was found.
    const int node = places[static_cast<size_t>(darwin)].Nodes[0];
    const QPoint at = NodePixel(f.d(), node);
    g.Image1MouseDown(Qt::LeftButton, at.x(), at.y());
    g.Image1MouseUp();
    EXPECT_EQ(map->picture().Highlighted, std::vector<int>{darwin});
    EXPECT_NE(map->statusText().find("found in 1 place"), std::string::npos) << map->statusText();

    // The export is the scene of the screen: same size, same pixels, ring included.
    const std::string png = dir.file("shown.png");
    ASSERT_TRUE(map->ExportMap(png));
    const QImage written(QString::fromStdString(png));
    const QImage& shown = map->shownImage();
    ASSERT_EQ(written.size(), shown.size());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
    const std::string pdf = dir.file("shown.pdf");
    ASSERT_TRUE(map->ExportMap(pdf));
    EXPECT_EQ(ReadFileBytes(pdf).substr(0, 5), "%PDF-");

    // The network takes the map's colours (Undo takes them back), and the map then reads its
    // colours from the network: the same slices, one colour per haplotype.
    const std::vector<MapCategory> before = map->picture().Map.Categories;
    ASSERT_EQ(before.size(), 4u);  // the haplotypes of the placed samples
    ASSERT_FALSE(map->ColourNetworkButton->isHidden());
    const TColor original = f.d().Taxon(before[0].Nodes[0]).Pies[0].Color;
    map->ColourNetworkButton->click();
    for (const auto& c : before)
        for (int n : c.Nodes) {
            ASSERT_EQ(f.d().Taxon(n).Pies.size(), 1u);
            EXPECT_EQ(f.d().Taxon(n).Pies[0].Color, c.Color) << c.Label;
        }
    EXPECT_EQ(ImagePixel(f.image(), NodePixel(f.d(), before[0].Nodes[0])), before[0].Color);
    const std::vector<MapCategory>& after = map->picture().Map.Categories;
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Color, before[i].Color);
        EXPECT_EQ(after[i].Label, before[i].Label);
        EXPECT_EQ(after[i].Nodes, before[i].Nodes);
    }
    g.UndoButtonClick();
    EXPECT_EQ(f.d().Taxon(before[0].Nodes[0]).Pies[0].Color, original);

    // Another network opened in the drawing form: the map's node numbers no longer apply.
    map->ClickAt(p.X, p.Y);
    ASSERT_FALSE(g.highlightedNodes().empty());
    const std::string other = dir.file("other.fdi");
    WriteFileBytes(other, ReadFileBytes(fdi));
    ASSERT_TRUE(g.OpenFileNamed(other));
    map->ClickAt(p.X, p.Y);
    const int ringed = p.Nodes[0];
    const int r0 = std::max(f.d().NodeRadius(ringed, g.displayOptions()), 3) + 4;
    EXPECT_NE(ImagePixel(f.image(), NodePixel(f.d(), ringed) + QPoint(r0, 0)), 0xFF5A00);
    g.MapOfPlaces1Click();  // the map of the network now shown
    EXPECT_EQ(map->diagramFile(), other);

    // Zoom shows the places larger; the whole map comes back.
    const double radius = places[static_cast<size_t>(paris)].Radius;
    map->ZoomBy(4);
    EXPECT_GT(map->picture().Map.Places[static_cast<size_t>(paris)].Radius, radius * 1.5);
    map->WholeMap();
    EXPECT_DOUBLE_EQ(map->picture().Map.Places[static_cast<size_t>(paris)].Radius, radius);
}

TEST(MapWindow, MetadataColumnsAreGuessedAndChosen)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(ComputePlacesNetwork(dir));
    const std::string meta = dir.file("meta.csv");
    WriteFileBytes(meta, "name,Latitude,Longitude,site\nDarwin1,-12.45,130.83,NT\nDarwin2,-12.45,130.83,NT\n"
                         "Paris1,48.86,2.35,IDF\nLima,-12.05,-77.04,LIM\n");
    platform::Recorder recorder;
    EnsureApplication();
    TMapWindow map;
    map.resize(1000, 700);
    map.show();
    ASSERT_TRUE(map.OpenNetworkNamed(dir.file("places.out")));
    ASSERT_TRUE(map.LoadMetadata(meta));
    EXPECT_EQ(map.LatColumn->currentText(), "Latitude");
    EXPECT_EQ(map.LonColumn->currentText(), "Longitude");
    EXPECT_EQ(map.picture().Map.Places.size(), 3u);
    EXPECT_FALSE(map.picture().Map.ByGroup);
    map.SliceColumn->setCurrentText("site");  // slices by the site column
    ASSERT_TRUE(map.picture().Map.ByGroup);
    ASSERT_EQ(map.picture().Map.Categories.size(), 3u);
    EXPECT_EQ(map.picture().Map.Categories[0].Label, "NT");
    EXPECT_FALSE(map.LoadMetadata(dir.file("missing.csv")));
    EXPECT_NE(recorder.lastMessage().find("cannot be read"), std::string::npos);
    EXPECT_TRUE(map.picture().Map.ByGroup);  // the table in use stays
}

TEST(MapWindow, GroupColumnBecomesTheNetworksTraits)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(ComputePlacesNetwork(dir));
    const std::string fdi = dir.file("places.fdi");
    ASSERT_EQ(RunCommand("'" + CliPath() + "' draw '" + dir.file("places.out") + "' -o '" + fdi + "'").status, 0);
    const std::string meta = dir.file("meta.tsv");
    WriteFileBytes(meta, "name\tlat\tlon\tclade\nDarwin1\t-12.45\t130.83\tB\nDarwin2\t-12.45\t130.83\tA\n"
                         "Paris1\t48.86\t2.35\tA\nParis2\t48.86\t2.35\t\nLima\t-12.05\t-77.04\tB\n");
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    ASSERT_TRUE(g.OpenFileNamed(fdi));
    g.MapOfPlaces1Click();
    TMapWindow* map = g.mapWindow();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->LoadMetadata(meta));
    map->SliceColumn->setCurrentText("clade");
    const std::vector<MapCategory> categories = map->picture().Map.Categories;
    ASSERT_EQ(categories.size(), 3u);  // B, A (table order), then the sample without a clade
    EXPECT_EQ(categories[0].Label, "B");
    map->ColourNetworkButton->click();
    // The network's pies are the traits of the column, in the map's colours.
    const SchemeType* scheme = TraitsScheme(f.d());
    ASSERT_NE(scheme, nullptr);
    ASSERT_GE(scheme->Labels.size(), 2u);
    EXPECT_EQ(scheme->Labels[0], "B");
    EXPECT_EQ(scheme->Labels[1], "A");
    EXPECT_EQ(scheme->Colors[0], categories[0].Color);
    EXPECT_EQ(scheme->Colors[1], categories[1].Color);
    // The merged Darwin node holds one B and one A.
    const int darwin = map->picture().Map.Places[0].Nodes[0];
    const PieType& pies = f.d().Taxon(darwin).Pies;
    int b = 0, a = 0;
    for (const Pie& pie : pies) {
        b += pie.Color == categories[0].Color ? pie.Frequency : 0;
        a += pie.Color == categories[1].Color ? pie.Frequency : 0;
    }
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 1);
}

// The fixture's places network with a table of sampling dates: Darwin (2021-01-10, 2021-03),
// Paris (2021-02-20 and one without a date) and Lima (2021-05-02).
void OpenDatedMap(const TempDir& dir, TMapWindow& map)
{
    ASSERT_NO_FATAL_FAILURE(ComputePlacesNetwork(dir));
    const std::string meta = dir.file("meta.tsv");
    WriteFileBytes(meta, "name\tlat\tlon\tcollected\nDarwin1\t-12.45\t130.83\t2021-01-10\nDarwin2\t-12.45\t130.83\t2021-03\n"
                         "Paris1\t48.86\t2.35\t2021-02-20\nParis2\t48.86\t2.35\t?\nLima\t-12.05\t-77.04\t2021-05-02\n");
    EnsureApplication();
    map.resize(1000, 700);
    map.show();
    ASSERT_TRUE(map.OpenNetworkNamed(dir.file("places.out")));
    ASSERT_TRUE(map.LoadMetadata(meta));
}

TEST(MapWindow, DatesShowPeriodsAndTheTimeWindowSteps)
{
    TempDir dir;
    platform::Recorder recorder;
    TMapWindow map;
    ASSERT_NO_FATAL_FAILURE(OpenDatedMap(dir, map));
    // The column of dates is found by its cells; it changes nothing until its dates are shown.
    EXPECT_EQ(map.DateColumn->currentText(), "collected");
    EXPECT_FALSE(map.picture().Map.ByGroup);
    map.DatesAs->setCurrentText("Months");
    ASSERT_TRUE(map.picture().Map.ByGroup);
    ASSERT_EQ(map.picture().Map.Categories.size(), 5u);  // four months, then "no trait"
    EXPECT_EQ(map.picture().Map.Categories[0].Label, "2021-01");
    EXPECT_EQ(map.picture().Title, "Sampling month");

    map.SetTimeWindow("2021-02", "2021-03");
    EXPECT_EQ(map.picture().Map.SamplesPlaced, 3) << map.statusText();
    EXPECT_EQ(map.picture().Window, "2021-02-01 to 2021-03-31");
    EXPECT_NE(map.statusText().find("3 samples outside the time window"), std::string::npos) << map.statusText();
    // Later: the next two months, which hold Lima alone; then nothing, refused in the status.
    map.StepTimeWindow(1);
    EXPECT_EQ(map.WindowFrom->text(), "2021-04");
    EXPECT_EQ(map.WindowTo->text(), "2021-05");
    EXPECT_EQ(map.picture().Map.SamplesPlaced, 1);
    map.StepTimeWindow(1);
    EXPECT_FALSE(map.hasMap());
    EXPECT_NE(map.statusText().find("No sample with coordinates was sampled in the time window"), std::string::npos)
        << map.statusText();
    map.StepTimeWindow(-1);
    map.StepTimeWindow(-1);
    map.StepTimeWindow(-1);
    EXPECT_EQ(map.WindowFrom->text(), "2020-12");
    EXPECT_EQ(map.WindowTo->text(), "2021-01");
    EXPECT_EQ(map.picture().Map.SamplesPlaced, 1);  // Darwin1
    // Days step by the window's length.
    map.SetTimeWindow("2021-02-15", "2021-02-28");
    map.StepTimeWindow(1);
    EXPECT_EQ(map.WindowFrom->text(), "2021-03-01");
    EXPECT_EQ(map.WindowTo->text(), "2021-03-14");
    map.SetTimeWindow("spring", "");
    EXPECT_FALSE(map.hasMap());
    EXPECT_NE(map.statusText().find("\"spring\" is no date"), std::string::npos) << map.statusText();

    // The median date on the ramp; without a window every sample is back.
    map.SetTimeWindow("", "");
    map.DatesAs->setCurrentText("Median date");
    EXPECT_TRUE(map.picture().Map.TimeRamp);
    EXPECT_EQ(map.picture().Map.SamplesPlaced, 6);
    map.DateColumn->setCurrentText("lat");
    EXPECT_FALSE(map.hasMap());
    EXPECT_NE(map.statusText().find("holds no date"), std::string::npos) << map.statusText();
}

TEST(MapWindow, TheTimeSlidersMoveTheWindowOverTheSamplesDatesAndPlayStepsIt)
{
    TempDir dir;
    platform::Recorder recorder;
    TMapWindow map;
    ASSERT_NO_FATAL_FAILURE(OpenDatedMap(dir, map));
    // Samples per place, by latitude: Darwin -12.45, Lima -12.05, Paris 48.86 (Paris1 stands
    // for two).
    auto shown = [&map] {
        std::map<double, int> samples;
        for (const MapPlace& p : map.picture().Map.Places)
            samples[p.Lat] = p.Samples;
        return samples;
    };
    // One step a day from the first to the last dated sample; the window open at both ends.
    ASSERT_TRUE(map.FromSlider->isEnabled());
    EXPECT_EQ(map.SpanLabel->text(), "2021-01-10 to 2021-05-02");
    EXPECT_EQ(map.FromSlider->maximum(), 112);
    EXPECT_EQ(map.FromSlider->value(), 0);
    EXPECT_EQ(map.ToSlider->value(), 112);
    EXPECT_EQ(shown(), (std::map<double, int>{{-12.45, 2}, {-12.05, 1}, {48.86, 3}}));

    map.ZoomBy(2);
    map.ToSlider->setValue(49);  // 2021-02-28
    EXPECT_EQ(map.WindowFrom->text(), "2021-01-10");
    EXPECT_EQ(map.WindowTo->text(), "2021-02-28");
    EXPECT_EQ(shown(), (std::map<double, int>{{-12.45, 1}, {48.86, 2}})) << map.statusText();
    EXPECT_EQ(map.picture().Zoom, 2);  // the maps of a series show one area
    map.FromSlider->setValue(22);      // 2021-02-01
    map.ToSlider->setValue(112);
    EXPECT_EQ(map.WindowFrom->text(), "2021-02-01");
    EXPECT_EQ(shown(), (std::map<double, int>{{-12.45, 1}, {-12.05, 1}, {48.86, 2}}));
    // The ends do not cross: the end pushes the start along.
    map.ToSlider->setValue(20);
    EXPECT_EQ(map.FromSlider->value(), 20);
    EXPECT_EQ(map.WindowFrom->text(), "2021-01-30");
    EXPECT_EQ(map.WindowTo->text(), "2021-01-30");
    EXPECT_FALSE(map.hasMap());
    // The fields move the sliders.
    map.SetTimeWindow("2021-02", "2021-03");
    EXPECT_EQ(map.FromSlider->value(), 22);
    EXPECT_EQ(map.ToSlider->value(), 80);
    EXPECT_EQ(shown(), (std::map<double, int>{{-12.45, 1}, {48.86, 2}}));

    // Play starts at the first month without a window and steps by months to the last date.
    map.SetTimeWindow("", "");
    map.PlayButton->click();
    EXPECT_TRUE(map.PlayButton->isChecked());
    EXPECT_EQ(map.WindowFrom->text(), "2021-01");
    std::vector<std::map<double, int>> played{shown()};
    while (map.PlayStep())
        played.push_back(shown());
    EXPECT_EQ(played, (std::vector<std::map<double, int>>{
                          {{-12.45, 1}}, {{48.86, 2}}, {{-12.45, 1}}, {}, {{-12.05, 1}}}));
    EXPECT_FALSE(map.PlayButton->isChecked());
    EXPECT_EQ(map.WindowTo->text(), "2021-05");

    // Samples left off for their coordinates are named once, not again at every move.
    const std::string bad = dir.file("bad.tsv");
    WriteFileBytes(bad, "name\tlat\tlon\tcollected\nDarwin1\t-12.45\t130.83\t2021-01-10\nDarwin2\t-95\t130.83\t2021-03\n"
                        "Paris1\t48.86\t2.35\t2021-02-20\nLima\t-12.05\t-77.04\t2021-05-02\n");
    recorder.messages.clear();
    ASSERT_TRUE(map.LoadMetadata(bad));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].find("Darwin2"), std::string::npos) << recorder.messages[0];
    map.ToSlider->setValue(60);
    map.FromSlider->setValue(10);
    EXPECT_TRUE(map.hasMap());
    EXPECT_EQ(recorder.messages.size(), 1u);

    // Without a column of dates there is nothing to slide over.
    map.DateColumn->setCurrentIndex(0);
    EXPECT_FALSE(map.FromSlider->isEnabled());
    EXPECT_FALSE(map.PlayButton->isEnabled());
}

TEST(MapWindow, DatesOfTheInformationTextsColourTheNetworkAlike)
{
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(ComputePlacesNetwork(dir));
    const std::string rdf = dir.file("pd.rdf");
    WriteFileBytes(rdf, ReadFileBytes(DataPath("real/pdH1N1_HA.rdf")));
    ASSERT_EQ(RunCommand("'" + CliPath() + "' mj '" + rdf + "'").status, 0);
    const std::string fdi = dir.file("pd.fdi");
    ASSERT_EQ(RunCommand("'" + CliPath() + "' draw '" + dir.file("pd.out") + "' -o '" + fdi + "'").status, 0);
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    ASSERT_TRUE(g.OpenFileNamed(fdi));
    g.MapOfPlaces1Click();
    TMapWindow* map = g.mapWindow();
    ASSERT_NE(map, nullptr);
    // The information text of dates is found without a table.
    EXPECT_EQ(map->DateColumn->currentText(), "Group1");
    map->DatesAs->setCurrentText("Quarters");
    ASSERT_TRUE(map->hasMap());
    const std::vector<MapCategory> categories = map->picture().Map.Categories;
    ASSERT_GE(categories.size(), 2u);
    EXPECT_EQ(categories[0].Label, "2009-Q1");
    map->ColourNetworkButton->click();
    const SchemeType* scheme = TraitsScheme(f.d());
    ASSERT_NE(scheme, nullptr);
    ASSERT_GE(scheme->Labels.size(), 2u);
    EXPECT_EQ(scheme->Labels[0], "2009-Q1");
    EXPECT_EQ(scheme->Colors[1], categories[1].Color);
}

}  // namespace
