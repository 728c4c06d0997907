#include "calc/Minimum_spanning.h"

#include <limits>

#include "calc/CalculationStop.h"
#include "calc/MJ_NodeSpace.h"
#include "calc/Median_joining.h"
#include "calc/SpanningNetworkLinks.h"

namespace {

MSNResult Calculate(Trdf_DataSet& data, const MSNParameters& parameters, const NetworkProgressCallback& progress,
                    const TaxonRows* rows)
{
    MSNResult result;
    result.Epsilon = parameters.Epsilon;
    const std::vector<int> distinct = DistinctHaplotypes(data, result.Outcome, rows);
    if (distinct.empty())
        return result;
    result.DistinctCount = static_cast<int>(distinct.size());

    NetworkProgress shown;
    auto report = [&](const char* phase, double percent) {
        shown.Phase = phase;
        shown.Percent = percent;
        if (progress)
            progress(shown);
    };
    report("Distances", 0);
    MJNodeSpace nodes;
    nodes.Build(data, distinct, NodeSpaceOptions{}, rows);
    // No table of distances: memory stays linear in the haplotypes.
    const auto pairs = SpanningNetworkLinks(nodes, parameters.Epsilon, MinCharWeightOf(data),
                                            [&](const SpanningLinkPhase& p) {
                                                KeepResponsiveOrStop();
                                                shown.LinkCount = static_cast<int>(p.found);
                                                report(p.tree ? "Distances" : "Links", p.percent);
                                            });
    ProcessMessagesOrStop();
    for (const auto& p : pairs)
        result.Links.push_back({distinct[p.a], distinct[p.b], LinkFound});
    FinishLinks(result.Links);
    shown.LinkCount = result.LinkCount();
    report("Links", 100);
    return result;
}

}  // namespace

MSNResult CalculateMinimumSpanningNetwork(Trdf_DataSet& data, const MSNParameters& parameters,
                                          const NetworkProgressCallback& progress, const TaxonRows* rows)
{
    StoppableCalculation running;
    try {
        return Calculate(data, parameters, progress, rows);
    } catch (const CalculationStopped&) {
        MSNResult stopped;
        stopped.Outcome = NetworkOutcome::Stopped;
        return stopped;
    }
}
