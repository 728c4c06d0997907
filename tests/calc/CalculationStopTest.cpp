// A calculation asked to stop while it pumps messages (its form was closed) ends at once,
// writes nothing and reports it; a request made outside a calculation stops nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "calc/CalcTestData.h"
#include "calc/CalculationStop.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/Reduced_median.h"
#include "calc/ResultFile.h"
#include "calc/Star_contraction.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {

// Pumps like the GUI; at pump number `stopAt` the "user closes the form".
struct StoppingPump {
    explicit StoppingPump(int stopAt) : stopAt_(stopAt)
    {
        // With the recorder's clock standing still, only the explicit pumps between the steps
        // count, the same in every run.
        LastPumpTime = Now();
        platform::CurrentHandlers().processMessages = [this] {
            if (++pumps == stopAt_)
                RequestCalculationStop();
        };
    }
    // The pump refers to this object: a later pump must not reach it once it is gone.
    ~StoppingPump() { platform::CurrentHandlers().processMessages = before_; }
    StoppingPump(const StoppingPump&) = delete;
    StoppingPump& operator=(const StoppingPump&) = delete;
    int pumps = 0;

private:
    int stopAt_;
    std::function<void()> before_ = platform::CurrentHandlers().processMessages;
};

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string MedianJoiningFile(const std::string& input, const std::string& output)
{
    Trdf_DataSet data;
    MJInput in;
    if (!LoadMedianJoiningData(input, data, in))
        return "not loaded";
    const MJParameters parameters;
    const MJResult r = CalculateMedianJoining(data, parameters, in.BinaryData, in.AminoData);
    if (r.Outcome != MJOutcome::Calculated)
        return "not calculated";
    WriteResultFile(output, MedianJoiningResultFile(data, r, parameters, in.BinaryData, in.AminoData, input));
    return ReadFileBytes(output);
}

}  // namespace

TEST(CalculationStop, MedianJoiningStopsAtThePumpAndTheNextRunIsWhole)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string input = DataPath("real/yfv.rdf");
    const std::string whole = MedianJoiningFile(input, dir.file("before.out"));
    ASSERT_NE(whole.find("Final links"), std::string::npos);

    {
        Trdf_DataSet data;
        MJInput in;
        ASSERT_TRUE(LoadMedianJoiningData(input, data, in));
        StoppingPump pump(2);
        int reports = 0, reportsAtStop = -1;
        const MJResult r = CalculateMedianJoining(data, MJParameters(), in.BinaryData, in.AminoData,
                                                  [&](const MJProgress&) {
                                                      ++reports;
                                                      if (pump.pumps >= 2 && reportsAtStop < 0)
                                                          reportsAtStop = reports;
                                                  });
        EXPECT_EQ(r.Outcome, MJOutcome::Stopped);
        EXPECT_EQ(pump.pumps, 2);      // nothing ran on after the pump that asked
        EXPECT_EQ(reportsAtStop, -1);  // no progress was reported after it either
        EXPECT_TRUE(r.FeasibleLinks.empty());
        EXPECT_FALSE(CalculationStopRequested());
    }

    // A request made while no calculation runs is not kept for the next one.
    RequestCalculationStop();
    ProcessMessagesOrStop();  // outside a calculation only pumps
    EXPECT_EQ(MedianJoiningFile(input, dir.file("after.out")), whole);
}

TEST(CalculationStop, ReducedMedianStopsInEitherStageWithoutHalfFiles)
{
    platform::Recorder recorder;
    const std::string input = DataPath("real/woodmouse_cytb_binary.rdf");
    // The first pump falls into the splitting stage, before any file is asked for; a later one
    // into the network generation, after the split data file was written whole.
    int pumpsOfWholeRun = 0;
    {
        TempDir dir;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(input));
        StoppingPump pump(1 << 30);
        ASSERT_TRUE(rm.Calculate([&] { return std::optional<std::string>(dir.file("w.rmf")); },
                                 [&] { return std::optional<std::string>(dir.file("w.out")); }));
        EXPECT_FALSE(rm.Stopped);
        pumpsOfWholeRun = pump.pumps;
    }
    ASSERT_GT(pumpsOfWholeRun, 3);
    for (int stopAt : {1, pumpsOfWholeRun - 1}) {
        TempDir dir;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(input));
        StoppingPump pump(stopAt);
        int outAsked = 0;
        EXPECT_FALSE(rm.Calculate([&] { return std::optional<std::string>(dir.file("w.rmf")); },
                                  [&] {
                                      ++outAsked;
                                      return std::optional<std::string>(dir.file("w.out"));
                                  }));
        EXPECT_TRUE(rm.Stopped);
        EXPECT_EQ(pump.pumps, stopAt);
        EXPECT_EQ(outAsked, 0);
        const auto files = FilesIn(dir.path());
        if (stopAt == 1) {
            EXPECT_TRUE(files.empty());
        } else {
            ASSERT_EQ(files, std::vector<std::string>{"w.rmf"});
            Trdf_DataSet split;
            split.UseStateSets(NucleotideOrBinaryStateSets());
            bool failed = true;
            split.ReadFromFile(dir.file("w.rmf"), failed, "MJ", false);
            EXPECT_FALSE(failed);
        }
    }
}

TEST(CalculationStop, StarContractionLeavesNeitherProtocolNorResult)
{
    platform::Recorder recorder;
    TempDir dir;
    StarContraction sc;
    ASSERT_TRUE(sc.OpenDataFile(DataPath("sim/sim_small.rdf")));
    StoppingPump pump(2);
    bool resultAsked = false;
    EXPECT_FALSE(sc.Calculate(dir.file("s.pro"), [&] {
        resultAsked = true;
        return std::optional<std::string>(dir.file("s.SCO"));
    }, [](int) { return true; }));
    EXPECT_TRUE(sc.Stopped);
    EXPECT_FALSE(resultAsked);
    EXPECT_TRUE(FilesIn(dir.path()).empty());  // not even the protocol's temporary file
    EXPECT_EQ(sc.Data.SequenceCount(), 0);     // consumed, as after a whole calculation
}
