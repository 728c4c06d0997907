// A torso with more distinct mutated positions than the layout's direction table was sized
// for (2,500) is laid out like any other: the table simply gets more candidates.
#include <gtest/gtest.h>

#include <QImage>

#include "common/TestSupport.h"
#include "diagram/LayoutSession.h"
#include "platform/Platform.h"

namespace {

std::string Right(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

// A result file: a ring of `ringSize` nodes whose links (all torso) carry `perLink` positions
// each, no position used twice, and one branch leaving node 1.
std::string RingNetwork(int ringSize, int perLink)
{
    std::string s = "Results of file /data/ring.rdf with Epsilon=0\r\n\r\nFinal links : \r\n\r\n";
    int position = 0;
    auto link = [&](int k, char status, int a, int b, int mutations) {
        s += "Link" + Right(std::to_string(k), 5) + " " + status + " Seq. " + Right(std::to_string(a), 6) +
             " with Seq. " + Right(std::to_string(b), 6) + ", mutations at ";
        for (int m = 0; m < mutations; ++m) {
            const std::string p = std::to_string(++position);
            s += p + std::string(9 - p.size(), ' ');
        }
        s += "\r\n";
    };
    for (int k = 1; k <= ringSize; ++k)
        link(k, '1', k, k % ringSize + 1, perLink);
    link(ringSize + 1, '0', 1, ringSize + 1, 1);
    s += "**************************************************\r\n";
    for (int t = 1; t <= ringSize + 1; ++t)
        s += "Frequ. of taxon   " + Right(std::to_string(t), 6) + " :    1\r\n";
    return s;
}

}  // namespace

TEST(LargeTorso, MoreThan2500DistinctTorsoPositionsAreLaidOut)
{
    TempDir dir;
    WriteFileBytes(dir.file("ring.out"), RingNetwork(13, 200));  // 2,600 distinct torso positions
    platform::Recorder recorder;
    TDrawNetwork_Diagramm d;
    QImage image(777, 553, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    ASSERT_TRUE(OpenAndLayOut(dir.file("ring.out"), d, image, std::nullopt));
    // The drawing outgrows the image at first; the layout says so and redraws it smaller.
    for (const std::string& message : recorder.messages)
        EXPECT_EQ(message, "Diagram is not adapted to the screen. It will be redrawn.");
    ASSERT_EQ(d.LinkCount(), 14);
    EXPECT_EQ(d.LongEdges, 0);
    for (int k = 1; k <= 13; ++k) {
        EXPECT_TRUE(d.Link(k).InTorso);
        EXPECT_EQ(d.Link(k).MutationCount(), 200);
    }
    for (const auto& taxon : d.Taxa)
        EXPECT_TRUE(taxon.Active) << taxon.Name;
    for (const auto& link : d.Links)
        EXPECT_TRUE(link.Active) << link.Taxon1 << "-" << link.Taxon2;
}
