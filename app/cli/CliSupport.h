#pragma once
// Shared by the tessara-cli commands: option parsing, the Yes/No answer flags, exit codes.
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calc/ParallelWork.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace cli {

enum ExitCode { Success = 0, Failed = 1, UsageError = 2 };

struct Option {
    std::string name;     // "--epsilon" or "-o"
    bool takesValue;
};

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    bool has(const std::string& name) const { return flags.count(name) || values.count(name); }
    std::string value(const std::string& name, const std::string& fallback = std::string()) const
    {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
};

// Parses argv[1..] (argv[0] is the command name). "--yes", "--no" and "--help" are always
// accepted. "--name=value" and "--name value" are both understood. On an unknown option or a
// missing value, returns false with a message in `error`.
inline bool Parse(int argc, char** argv, const std::vector<Option>& options, Args& args, std::string& error)
{
    std::vector<Option> all = options;
    all.push_back({"--yes", false});
    all.push_back({"--no", false});
    all.push_back({"--help", false});
    all.push_back({"-h", false});
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.size() > 1 && a[0] == '-' && a != "-") {
            std::string name = a, inlineValue;
            bool hasInline = false;
            const size_t eq = a.find('=');
            if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
                hasInline = true;
            }
            const Option* found = nullptr;
            for (const auto& o : all)
                if (o.name == name)
                    found = &o;
            if (!found) {
                error = "unknown option " + name;
                return false;
            }
            if (found->takesValue) {
                if (hasInline)
                    args.values[name] = inlineValue;
                else if (i + 1 < argc)
                    args.values[name] = argv[++i];
                else {
                    error = "option " + name + " needs a value";
                    return false;
                }
            } else {
                if (hasInline) {
                    error = "option " + name + " takes no value";
                    return false;
                }
                args.flags.insert(name);
            }
        } else {
            args.positional.push_back(a);
        }
    }
    if (args.flags.count("--yes") && args.flags.count("--no")) {
        error = "--yes and --no exclude each other";
        return false;
    }
    return true;
}

// Installs the command-line platform handlers: questions answered Yes with --yes, else No.
inline void InstallHandlers(const Args& args)
{
    platform::InstallCommandLineHandlers(args.flags.count("--yes") > 0);
}

// "a,b,c" -> {"a", "b", "c"}; an empty text gives one empty item.
inline std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items(1);
    for (char c : text) {
        if (c == ',')
            items.emplace_back();
        else
            items.back() += c;
    }
    return items;
}

inline bool WantsHelp(const Args& args) { return args.flags.count("--help") || args.flags.count("-h"); }

inline int Usage(const char* usage, const std::string& error)
{
    std::fprintf(stderr, "tessara-cli: %s\n%s", error.c_str(), usage);
    return UsageError;
}

// How every command of one input file begins: its options read, --help answered, exactly one
// input named (`what`: "input file", "diagram", ...). True to go on; otherwise `status` holds
// the exit status to return.
inline bool Begin(int argc, char** argv, const std::vector<Option>& options, const char* usage, const char* what,
                  Args& args, int& status)
{
    std::string error;
    // Every command takes --threads: the pairwise steps of the calculations use that many.
    std::vector<Option> all = options;
    all.push_back({"--threads", true});
    if (!Parse(argc, argv, all, args, error)) {
        status = Usage(usage, error);
        return false;
    }
    if (args.has("--threads")) {
        const auto threads = ParseInt(args.value("--threads"));
        if (!threads || *threads < 1 || *threads > static_cast<int>(kMaxWorkers)) {
            status = Usage(usage, "--threads must be a whole number from 1 to " + std::to_string(kMaxWorkers));
            return false;
        }
        SetWorkerCount(static_cast<unsigned>(*threads));
    }
    if (WantsHelp(args)) {
        std::fputs(usage, stdout);
        status = Success;
        return false;
    }
    if (args.positional.size() != 1) {
        status = Usage(usage, (args.positional.empty() ? std::string("no ") : std::string("more than one ")) + what +
                                  " given");
        return false;
    }
    return true;
}

// A file the command reads or writes, named by the option that gives it ("" for the input).
struct NamedFile {
    std::string option;
    std::string name;
};

// Refuses, before anything is written, an output that names an input or two outputs that name
// one file: writing one would destroy the other ("mp k.out --log k.out" wrote its log over the
// network it was about to read). Prints why; false when refused.
inline bool OutputsApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs)
{
    const auto describe = [](const NamedFile& f) {
        return f.option.empty() ? std::string("the input") : f.option;
    };
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].name.empty()) {
            std::fprintf(stderr, "tessara-cli: %s names no file; nothing written\n", describe(outputs[i]).c_str());
            return false;
        }
        for (const NamedFile& input : inputs)
            if (!input.name.empty() && SameFile(input.name, outputs[i].name)) {
                std::fprintf(stderr, "tessara-cli: %s (%s) is also %s; nothing written\n",
                             describe(outputs[i]).c_str(), outputs[i].name.c_str(), describe(input).c_str());
                return false;
            }
        for (size_t j = 0; j < i; ++j)
            if (SameFile(outputs[j].name, outputs[i].name)) {
                std::fprintf(stderr, "tessara-cli: %s and %s name one file (%s); nothing written\n",
                             describe(outputs[j]).c_str(), describe(outputs[i]).c_str(), outputs[i].name.c_str());
                return false;
            }
    }
    return true;
}

// A usage error in an output option given on the command line: an empty name, or one that
// names a folder ("-o ." used to write the hidden file "..out"). Empty when all are usable.
inline std::string OutputOptionError(const Args& args, const std::vector<std::string>& options)
{
    for (const std::string& option : options) {
        if (!args.values.count(option))
            continue;
        const std::string name = args.value(option);
        const std::string own = FileNameOf(name);
        if (own.empty() || own == "." || own == ".." || IsDirectory(name))
            return option + " needs the name of a file";
        const std::string folder = name.substr(0, name.size() - own.size());
        if (!folder.empty() && !IsDirectory(folder))
            return "the folder of " + option + " \"" + name + "\" does not exist";
    }
    return std::string();
}

// The input "-" is standard input, read as aligned FASTA (plain or gzip) and translated into a
// data file named after the -o file (its extension replaced by ".rdf", by ".ami" for amino
// acids), so that a data set too large to keep can come through a pipe; `input` then names
// that data file. True to go on (also for any other input); otherwise `status` holds the exit
// status: a usage error without -o, a failure when the translation fails.
inline bool ReadStandardInput(const Args& args, bool binary, const char* usage, std::string& input, int& status,
                              size_t taxonLimit = MaxTaxaRead, KeptAlignment* kept = nullptr)
{
    if (input != "-")
        return true;
    if (!args.has("-o")) {
        status = Usage(usage, "standard input (\"-\") is read only with -o, which also names its data file");
        return false;
    }
    std::string dataFile;
    if (!TranslateStandardInput(args.value("-o"), binary, &dataFile, taxonLimit, kept)) {
        status = Failed;
        return false;
    }
    input = dataFile;
    return true;
}

// A picture size "WIDTHxHEIGHT" in pixels, each at least its minimum and at most 20000.
inline bool ParsePictureSize(const std::string& text, int minWidth, int minHeight, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    const auto w = ParseInt(text.substr(0, x));
    const auto h = ParseInt(text.substr(x + 1));
    if (!w || !h || *w < minWidth || *h < minHeight || *w > 20000 || *h > 20000)
        return false;
    width = *w;
    height = *h;
    return true;
}

// True when the input file is there; otherwise says so.
inline bool InputExists(const std::string& input)
{
    if (FileExists(input))
        return true;
    std::fprintf(stderr, "tessara-cli: the file \"%s\" does not exist\n", input.c_str());
    return false;
}

// True when a picture or chart may be written to `output`: it does not exist yet, or --yes was
// given; otherwise says that the file is kept.
inline bool OutputFree(const Args& args, const std::string& output)
{
    if (!FileExists(output) || args.has("--yes"))
        return true;
    std::fprintf(stderr, "tessara-cli: \"%s\" exists and is kept; give --yes to replace it\n", output.c_str());
    return false;
}

// True when `fileName` may be written: it does not exist yet, or the user agrees to replace it.
inline bool MayReplace(const std::string& fileName)
{
    return !FileExists(fileName) ||
           AskYesNo("The file " + fileName + " already exists. Do you want to replace it?");
}

}  // namespace cli
