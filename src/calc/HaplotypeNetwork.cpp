#include "calc/HaplotypeNetwork.h"

#include <algorithm>

#include "calc/Median_joining.h"
#include "data/NumberFormat.h"
#include "data/TessaraConsts.h"
#include "platform/Platform.h"

std::vector<int> DistinctHaplotypes(Trdf_DataSet& data, NetworkOutcome& outcome, const TaxonRows* rows)
{
    outcome = NetworkOutcome::Calculated;
    for (const auto& c : data.Characters)
        if (c.Weight < MinWeight || c.Weight > MaxWeight) {
            ShowMessage("Weight " + IntToStr(c.Weight) + " is not permissable. Weights must range between 0 and 99." +
                        " (character " + c.Name + ")");
            outcome = NetworkOutcome::InvalidWeights;
            return {};
        }
    MarkIdenticalTaxaFast(data, rows);
    std::vector<int> distinct;
    for (int i = 1; i <= data.SequenceCount(); ++i)
        if (data.Sequence(i).Active)
            distinct.push_back(i);
    if (distinct.size() < 3) {
        ShowMessage(TooFewSequencesMessage);
        outcome = NetworkOutcome::TooFewSequences;
        return {};
    }
    return distinct;
}

ResultFileContent HaplotypeNetworkResultFile(const Trdf_DataSet& data, const std::vector<NetworkLink>& links,
                                             int epsilon, bool binaryData, bool aminoData,
                                             const std::string& dataFileName, const TaxonRows* rows)
{
    ResultFileContent content;
    content.Kind = ResultFileKind::MedianJoining;
    content.DataFileName = dataFileName;
    content.Epsilon = epsilon;
    content.BinaryData = binaryData;
    content.AminoData = aminoData;
    content.Data = &data;
    content.Links = &links;
    content.Rows = rows;
    return content;
}

TaxonRows InferredAfterRows(const Trdf_DataSet& data, int observed, const TaxonRows& given)
{
    return [&data, observed, &given](int taxon, std::string& row) {
        if (taxon > observed)
            row = data.Sequence(taxon).States;
        else
            given(taxon, row);
    };
}

void FinishLinks(std::vector<NetworkLink>& links)
{
    for (auto& l : links) {
        if (l.From > l.To)
            std::swap(l.From, l.To);
        l.Status = LinkFound;
    }
    std::sort(links.begin(), links.end(),
              [](const NetworkLink& a, const NetworkLink& b) { return a.From != b.From ? a.From < b.From : a.To < b.To; });
    MarkTorso(links);
}
