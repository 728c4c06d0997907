/*
 * Turns the single-base variants of a VCF or BCF file, read through HTSlib, into one sequence per
 * haplotype and passes them on as an alignment. TranslateVcf runs the whole path:
 * ReadVcfHaplotypes collects positions and states, the positions become column names, and
 * translation::WriteAlignment writes the data file. The reading routines show no messages
 * themselves; they return false with part of a sentence in `error`, which TranslateVcf completes.
 * The selection is an argument throughout, while the size limits come from the shared
 * CurrentVcfLimits.
 */
#include "data/Vcf.h"

#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/vcf.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <utility>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

bool endsWith(const std::string& s, const std::string& end)
{
    // The lengths are compared first because the subtraction would wrap around for a text shorter
    // than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The IUPAC code of two bases.
char ambiguityCode(char a, char b)
{
    if (a == b)
        return a;
    // Putting the bases in alphabetical order lets six pairs cover all twelve combinations: G and
    // A are looked up as "AG" and give R.
    if (a > b)
        std::swap(a, b);
    const std::string pair{a, b};
    if (pair == "AG") return 'R';
    if (pair == "CT") return 'Y';
    if (pair == "AC") return 'M';
    if (pair == "GT") return 'K';
    if (pair == "CG") return 'S';
    if (pair == "AT") return 'W';
    return 'N';
}

// Accepts exactly one letter of A, C, G or T in either case, so "AT", "<DEL>", "*" and "N" all
// fail. The second character is read only once the first is known not to be the end of the string.
bool isBase(const char* allele)
{
    if (!allele || allele[0] == '\0' || allele[1] != '\0')
        return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(allele[0])));
    return c == 'A' || c == 'C' || c == 'G' || c == 'T';
}

// Both ends are 1-based and inclusive; the defaults cover a whole chromosome.
struct Region {
    std::string chromosome;
    int64_t from = 1, to = INT64_MAX;
};

// "CHR", "CHR:FROM-TO", "CHR:FROM-", "CHR:POS"; thousands separators "," allowed.
bool parseRegion(const std::string& text, Region& region, std::string& error)
{
    // Set in advance for all the early returns below. It stays set on success too, so only the
    // return value tells whether the region was read.
    error = "the region \"" + text + "\" is not of the form CHR:FROM-TO";
    // Splitting at the last colon lets a chromosome name contain colons itself when a range
    // follows. Without a colon the whole text is the name.
    const size_t colon = text.rfind(':');
    region.chromosome = text.substr(0, colon);
    if (region.chromosome.empty())
        return false;
    if (colon == std::string::npos)
        return true;
    std::string span;
    for (char c : text.substr(colon + 1))
        if (c != ',')
            span += c;
    // At most 15 digits are accepted, which cannot overflow 64 bits, and 0 is refused because
    // positions begin at 1.
    auto number = [](const std::string& s, int64_t& value) {
        if (s.empty() || s.size() > 15)
            return false;
        value = 0;
        for (char c : s) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
            value = value * 10 + (c - '0');
        }
        return value >= 1;
    };
    const size_t dash = span.find('-');
    // A single position is a region of one base: "chr1:1,500" gives from and to 1500.
    if (dash == std::string::npos) {
        if (!number(span, region.from))
            return false;
        region.to = region.from;
        return true;
    }
    if (!number(span.substr(0, dash), region.from))
        return false;
    // Nothing after the dash leaves `to` at its default, so "chr1:1000-" runs to the end of the
    // chromosome.
    if (dash + 1 < span.size() && !number(span.substr(dash + 1), region.to))
        return false;
    if (region.to < region.from) {
        error = "the region \"" + text + "\" ends before it begins";
        return false;
    }
    return true;
}

// These closers let a unique_ptr release the HTSlib objects on every early return.
struct HtsCloser {
    void operator()(htsFile* f) const { hts_close(f); }
};
struct HeaderCloser {
    void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct RecordCloser {
    void operator()(bcf1_t* r) const { bcf_destroy(r); }
};

// Opens the file and reads its header; false with the reason otherwise.
bool openVcf(const std::string& fileName, std::unique_ptr<htsFile, HtsCloser>& file,
             std::unique_ptr<bcf_hdr_t, HeaderCloser>& header, std::string& error)
{
    // HTSlib's own warnings would go to stderr past the program's messages; its failures are
    // reported here instead.
    hts_set_log_level(HTS_LOG_OFF);
    file.reset(hts_open(fileName.c_str(), "r"));
    if (!file) {
        error = "the file cannot be opened";
        return false;
    }
    // HTSlib recognises the format from the content and also opens other kinds of files, such as
    // alignments of reads, so opening alone does not prove that this is a VCF file.
    const htsExactFormat format = hts_get_format(file.get())->format;
    if (format != vcf && format != bcf) {
        error = "the file is not a VCF or BCF file";
        return false;
    }
    header.reset(bcf_hdr_read(file.get()));
    if (!header) {
        error = "the header of the file cannot be read";
        return false;
    }
    return true;
}

// The selection in force, replaced and put back by VcfSelectionScope. It has no lock, so scopes
// belong on one thread.
VcfSelection currentSelection;

}  // namespace

bool ReadVcfHeader(const std::string& fileName, VcfHeaderSummary& summary, std::string& error)
{
    summary = VcfHeaderSummary();
    std::unique_ptr<htsFile, HtsCloser> file;
    std::unique_ptr<bcf_hdr_t, HeaderCloser> header;
    if (!openVcf(fileName, file, header, error))
        return false;
    int count = 0;
    const char** names = bcf_hdr_seqnames(header.get(), &count);
    for (int k = 0; k < count; ++k)
        summary.Chromosomes.emplace_back(names[k]);
    // HTSlib hands over the array but keeps the names in it, which belong to the header; therefore
    // the names are copied and only the array is freed.
    free(names);
    for (int k = 0; k < bcf_hdr_nsamples(header.get()); ++k)
        summary.Samples.emplace_back(header->samples[k]);
    return true;
}

// Moves the selection in force into the scope before installing the new one. Nested scopes must
// end in reverse order, or an outer selection would be put back too early.
VcfSelectionScope::VcfSelectionScope(VcfSelection selection) : previous_(std::move(currentSelection))
{
    currentSelection = std::move(selection);
}

VcfSelectionScope::~VcfSelectionScope() { currentSelection = std::move(previous_); }

const VcfSelection& CurrentVcfSelection() { return currentSelection; }

// The reference can be written through, and a change holds for every later reading until it is
// changed again.
VcfLimits& CurrentVcfLimits()
{
    static VcfLimits limits;
    return limits;
}

bool IsVcfFileName(const std::string& fileName)
{
    const std::string name = ToLowerCase(fileName);
    return endsWith(name, ".vcf") || endsWith(name, ".vcf.gz") || endsWith(name, ".vcf.bgz") ||
           endsWith(name, ".bcf");
}

std::string VcfRdfName(const std::string& fileName)
{
    // The ending is tested on a lower-case copy but cut from the original, so "Data.VCF.GZ"
    // becomes "Data.VCF" with its letter case kept before RdfNameFor sees it.
    std::string name = fileName;
    const std::string l = ToLowerCase(name);
    if (endsWith(l, ".gz"))
        name.resize(name.size() - 3);
    else if (endsWith(l, ".bgz"))
        name.resize(name.size() - 4);
    return RdfNameFor(name);
}

// Reads the file once, adding one state per kept record to two strings per sample, and decides
// only at the end how many of the two become haplotypes. When it returns false, `result` may be
// partly filled and must not be used.
bool ReadVcfHaplotypes(const std::string& fileName, const VcfSelection& selection, VcfHaplotypes& result,
                       std::string& error)
{
    result = VcfHaplotypes();
    Region region;
    const bool byRegion = !selection.Region.empty();
    if (byRegion && !parseRegion(selection.Region, region, error))
        return false;
    std::vector<std::string> wanted;
    const std::string ofFile = selection.SamplesFile.empty() ? "" : " of \"" + selection.SamplesFile + "\"";
    if (!selection.SamplesFile.empty() && !ReadVcfSampleList(selection.SamplesFile, wanted, error))
        return false;
    // A samples file takes the place of the names in the selection; the two are not combined. An
    // empty list means every sample of the file.
    if (selection.SamplesFile.empty())
        wanted = selection.Samples;

    std::unique_ptr<htsFile, HtsCloser> file;
    std::unique_ptr<bcf_hdr_t, HeaderCloser> header;
    if (!openVcf(fileName, file, header, error))
        return false;
    if (!wanted.empty()) {
        std::string list;
        for (const auto& name : wanted) {
            // Each name is looked up first so that the message can say which one is absent.
            if (bcf_hdr_id2int(header.get(), BCF_DT_SAMPLE, name.c_str()) < 0) {
                error = "the sample \"" + name + "\"" + ofFile + " is not in the file";
                return false;
            }
            list += (list.empty() ? "" : ",") + name;
        }
        // The choice must be made before the first record is read, because HTSlib applies it while
        // reading. Afterwards the header counts and lists the chosen samples only, in the order of
        // the file and not of the list.
        if (bcf_hdr_set_samples(header.get(), list.c_str(), 0) != 0) {
            error = "the samples" + ofFile + " cannot be chosen";
            return false;
        }
    }
    const int samples = bcf_hdr_nsamples(header.get());
    if (samples == 0) {
        error = "the file holds no samples (no genotype columns)";
        return false;
    }

    std::unique_ptr<bcf1_t, RecordCloser> record(bcf_init());
    // bcf_get_genotypes allocates and enlarges this buffer and reuses it from record to record. It
    // is freed once after the loop, so errors inside the loop set `ok` and break instead of
    // returning.
    int32_t* gt = nullptr;
    int gtCapacity = 0;
    std::vector<int> ploidy(static_cast<size_t>(samples), 0);  // fixed by the first record that calls the sample
    std::vector<int64_t> missingAlleles(static_cast<size_t>(samples), 0);
    std::vector<std::string> bases;                             // per sample copy: [sample * 2 + copy]
    // Every sample has two strings, at s * 2 and s * 2 + 1, since its number of copies is not
    // known until a record calls it.
    std::vector<std::string> states(static_cast<size_t>(samples) * 2);
    std::set<std::string> chromosomes;
    bool ok = true;
    int64_t records = 0;
    for (;;) {
        // HTSlib returns -1 at the regular end of the file and a lower value on failure; a record
        // that was read but is malformed shows in errcode.
        const int status = bcf_read(file.get(), header.get(), record.get());
        if (status == -1)
            break;
        ++records;
        if (status < -1 || record->errcode) {
            error = "record " + IntToStr(records) + " cannot be read";
            ok = false;
            break;
        }
        // Unpacks the record as far as its alleles, which the base test below needs;
        // bcf_get_genotypes unpacks the rest itself, so skipped records cost less.
        bcf_unpack(record.get(), BCF_UN_STR);
        const std::string chromosome = bcf_seqname_safe(header.get(), record.get());
        // HTSlib counts positions from 0, the region and the column names from 1.
        const int64_t position = static_cast<int64_t>(record->pos) + 1;
        // No index is used and no order of records assumed, so the whole file is read even when
        // the region ends early.
        if (byRegion && (chromosome != region.chromosome || position < region.from || position > region.to)) {
            ++result.RecordsOutsideRegion;
            continue;
        }
        // The reference and every alternative must be a single base: A with G and T is kept, A
        // with G and "<DEL>" is left out entirely.
        bool snv = record->n_allele >= 2;
        for (int a = 0; a < record->n_allele && snv; ++a)
            snv = isBase(record->d.allele[a]);
        if (!snv) {
            ++result.OtherRecords;
            continue;
        }
        const int values = bcf_get_genotypes(header.get(), record.get(), &gt, &gtCapacity);
        if (values <= 0) {
            error = "the record at " + chromosome + ":" + IntToStr(position) + " has no genotypes (GT)";
            ok = false;
            break;
        }
        // HTSlib gives every sample as many places as the largest call of the record needs and
        // fills shorter calls with an end mark. With three samples, one of them diploid, there are
        // 6 values, 2 per sample, and a haploid call counts 1 copy below.
        const int perSample = values / samples;
        for (int s = 0; s < samples; ++s) {
            const int32_t* call = gt + static_cast<ptrdiff_t>(s) * perSample;
            int copies = 0;
            while (copies < perSample && call[copies] != bcf_int32_vector_end)
                ++copies;
            if (copies > 2) {
                error = "the sample \"" + std::string(header->samples[s]) + "\" has " + IntToStr(copies) +
                        " copies at " + chromosome + ":" + IntToStr(position) +
                        "; only haploid and diploid calls can be read";
                ok = false;
                break;
            }
            // A call of missing alleles only ("." for a diploid sample) says nothing of the
            // sample's copies; the first call with an allele fixes them.
            bool called = false;
            for (int k = 0; k < copies; ++k)
                called = called || !bcf_gt_is_missing(call[k]);
            // Once set, the number of copies must be the same in every later call that holds an
            // allele: "0/1" followed by "1" refuses the file, while "0/1" followed by "." does
            // not.
            int& p = ploidy[static_cast<size_t>(s)];
            if (p == 0 && called)
                p = copies;
            else if (called && copies != p) {
                error = "the sample \"" + std::string(header->samples[s]) + "\" is called with " +
                        IntToStr(copies) + (copies == 1 ? " copy" : " copies") + " at " + chromosome + ":" +
                        IntToStr(position) + " but with " + IntToStr(p) + " before";
                ok = false;
                break;
            }
            // Starting from N covers missing alleles and the absent second copy of a haploid call.
            // Both strings thus grow by one state per site and stay in step with Positions.
            char allele[2] = {'N', 'N'};
            for (int k = 0; k < copies; ++k) {
                if (bcf_gt_is_missing(call[k])) {
                    ++missingAlleles[static_cast<size_t>(s)];
                    continue;
                }
                const int index = bcf_gt_allele(call[k]);
                // An allele number that the record does not define is counted as missing, which
                // also keeps the access to the allele table within its bounds.
                if (index < 0 || index >= record->n_allele) {
                    ++missingAlleles[static_cast<size_t>(s)];
                    continue;
                }
                allele[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(record->d.allele[index][0])));
            }
            // HTSlib keeps the phase mark on the second allele. With A and G, "0|1" writes A and G
            // to the two copies, "0/1" writes R to both. A half-missing "0/." keeps its known base
            // in the first copy.
            if (copies == 2 && allele[0] != allele[1] && allele[0] != 'N' && allele[1] != 'N' &&
                !bcf_gt_is_phased(call[1])) {
                allele[0] = allele[1] = ambiguityCode(allele[0], allele[1]);
                ++result.UnphasedHeterozygous;
            }
            states[static_cast<size_t>(s) * 2].push_back(allele[0]);
            states[static_cast<size_t>(s) * 2 + 1].push_back(allele[1]);
        }
        // The breaks above leave only the loop over the samples; this one ends the reading.
        if (!ok)
            break;
        // The set answers whether the name is new, the vector keeps the order of first appearance.
        if (chromosomes.insert(chromosome).second)
            result.Chromosomes.push_back(chromosome);
        result.Positions.push_back(position);
        const VcfLimits& limits = CurrentVcfLimits();
        const int64_t sites = static_cast<int64_t>(result.Positions.size());
        // Testing at every site stops a huge file before it fills the memory. Calls count two
        // copies per sample even for haploid ones: 1,000 sites of 50 samples make 100,000. A count
        // equal to the limit still passes.
        if (sites > limits.sites || sites * 2 * samples > limits.calls) {
            error = "it holds more than " + IntToStr(sites > limits.sites ? limits.sites : limits.calls) +
                    (sites > limits.sites ? " SNVs" : " calls of haplotypes") +
                    " (the record at " + chromosome + ":" + IntToStr(position) +
                    "); choose a region or fewer samples";
            ok = false;
            break;
        }
    }
    free(gt);
    if (!ok)
        return false;
    if (result.Positions.empty()) {
        error = byRegion ? "no SNV of the file lies in the region " + selection.Region : "the file holds no SNV";
        return false;
    }
    for (int s = 0; s < samples; ++s) {
        const std::string name = header->samples[s];
        // A sample that no record calls still gives one sequence, all N, under its plain name.
        const int p = std::max(ploidy[static_cast<size_t>(s)], 1);
        result.MissingCalls += missingAlleles[static_cast<size_t>(s)];
        for (int k = 0; k < p; ++k) {
            // A haploid sample keeps its name, a diploid one gives NAME_1 and NAME_2. The second
            // string of a haploid sample holds only N and is dropped.
            result.Names.push_back(p == 1 ? name : name + "_" + IntToStr(k + 1));
            result.States.push_back(std::move(states[static_cast<size_t>(s) * 2 + k]));
        }
    }
    return true;
}

// Builds one line for each count above zero and returns an empty text when there is nothing to
// tell. Records outside the region get no line.
std::string VcfReadingMessage(const VcfHaplotypes& h)
{
    std::string text;
    auto add = [&](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
    if (h.UnphasedHeterozygous > 0)
        add(IntToStr(h.UnphasedHeterozygous) +
            (h.UnphasedHeterozygous == 1 ? " heterozygous call has" : " heterozygous calls have") +
            " no phase; both copies of the sample get the ambiguity code of the two bases there.");
    if (h.MissingCalls > 0)
        add(IntToStr(h.MissingCalls) + (h.MissingCalls == 1 ? " allele is" : " alleles are") +
            " not called and written as N.");
    if (h.OtherRecords > 0)
        add(IntToStr(h.OtherRecords) + (h.OtherRecords == 1 ? " record is" : " records are") +
            " not a single-base variant (indel, symbolic or other allele) and " +
            (h.OtherRecords == 1 ? "was" : "were") + " left out.");
    return text;
}

bool TranslateVcf(const std::string& inputFileName, bool binary, const VcfSelection& selection,
                  const std::string& outputFileName, std::string* writtenFileName, size_t taxonLimit)
{
    VcfHaplotypes h;
    std::string error;
    ProcessMessages();
    if (!ReadVcfHaplotypes(inputFileName, selection, h, error)) {
        ShowMessage("The VCF file " + inputFileName + " cannot be used: " + error + ".");
        return false;
    }
    // A character name holds 8 characters: positions of more digits are counted from the
    // first megabase of the sites, and said so.
    int64_t offset = 0;
    int64_t largest = 0;
    for (int64_t p : h.Positions)
        largest = std::max(largest, p);
    // Rounds the first site down to a full million: with a first site at 123,456,789 the offset is
    // 123,000,000 and the site is named 456789.
    if (largest > 99999999)
        offset = (h.Positions.front() / 1000000) * 1000000;
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (int64_t p : h.Positions) {
        names.push_back(IntToStr(p - offset));
        // Column names must fit and be unique. Names can repeat when a file splits one site into
        // several records or when two chromosomes have a site at the same position. The message
        // gives the full position, not the shortened name.
        if (names.back().size() > 8 || !seen.insert(names.back()).second) {
            ShowMessage("The VCF file " + inputFileName + " cannot be used: " +
                        (names.back().size() > 8 ? "its sites span more than 99,999,999 bases"
                                                 : "two sites share the position " + IntToStr(p) +
                                                       (h.Chromosomes.size() > 1 ? " on different chromosomes" : "")) +
                        ". Please choose a region with --region CHR:FROM-TO (one chromosome) and try again.");
            return false;
        }
    }
    std::vector<translation::Taxon> taxa;
    for (size_t i = 0; i < h.Names.size(); ++i)
        taxa.push_back({h.Names[i], h.States[i]});
    const std::string output = outputFileName.empty() ? VcfRdfName(inputFileName) : outputFileName;
    // Set before anything is written, so the caller gets the name even if WriteAlignment then
    // fails; a refusal further up leaves it untouched.
    if (writtenFileName)
        *writtenFileName = output;
    if (const std::string message = VcfReadingMessage(h); !message.empty())
        ShowMessage(message);
    if (offset > 0)
        ShowMessage("The sites are named by their position counted from " + IntToStr(offset) + " (position " +
                    IntToStr(offset + 1) + " is named 1), since a character name holds 8 characters.");
    return translation::WriteAlignment(std::move(taxa), h.Positions.size(), binary, true, output, &names,
                                       taxonLimit);
}

// Appends to `names` without clearing it, so the caller must pass an empty vector for the test at
// the end to notice a file without names. After a failure it may hold the names read so far.
bool ReadVcfSampleList(const std::string& fileName, std::vector<std::string>& names, std::string& error)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = "the samples file \"" + fileName + "\" cannot be opened";
        return false;
    }
    std::string line;
    std::set<std::string> seen;
    bool first = true;
    while (std::getline(in, line)) {
        // A list saved by an editor that marks its text as UTF-8.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        // The file is read in binary mode, so lines ending in CR LF still carry their CR here,
        // which would make every name unknown to the header.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        line = line.substr(start);
        // ReadVcfHaplotypes joins the names with commas for HTSlib, where such a name would fall
        // apart into two.
        if (line.find(',') != std::string::npos) {
            error = "the sample name \"" + line + "\" of \"" + fileName + "\" holds a comma";
            return false;
        }
        // A repeated name is kept once, at its first place.
        if (seen.insert(line).second)
            names.push_back(line);
    }
    if (names.empty()) {
        error = "the samples file \"" + fileName + "\" names no sample";
        return false;
    }
    return true;
}
