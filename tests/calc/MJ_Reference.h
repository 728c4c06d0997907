#pragma once
// A straightforward transcription of the median-joining procedure (weighted distance, path
// search per candidate link, all pairs of links, linear duplicate scans, link-by-link torso
// marking), working on the data set through its own operations. Slow by design; the tests
// compare the fast engine with it.
#include <vector>

#include "calc/Median_joining.h"

struct ReferenceMJResult {
    MJOutcome Outcome = MJOutcome::Calculated;
    std::vector<NetworkLink> FeasibleLinks;
    std::vector<Trdf_Sequence> RemovedTaxa;
    int ObservedCount = 0;
    int ResultEpsilon = 0;
    int Rounds = 0;
    bool RoundsRepeated = false;
    bool TaxonLimitReached = false;
};

ReferenceMJResult ReferenceMedianJoining(Trdf_DataSet& data, const MJParameters& parameters, bool binaryData,
                                         bool aminoData, int taxonLimit = MaxTaxaRead);

// The torso marking, pass by pass over the link list, sides without a size limit.
void ReferenceMarkTorso(std::vector<NetworkLink>& links);
