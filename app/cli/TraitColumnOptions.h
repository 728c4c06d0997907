#pragma once
// The options that choose the columns of a metadata table given with --traits, shared by the
// commands that read one (draw, popstats).
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "data/TraitTable.h"

namespace cli {

inline const std::vector<Option>& TraitColumnOptionList()
{
    static const std::vector<Option> options = {
        {"--column", true}, {"--key", true}, {"--time", false}, {"--period", true}};
    return options;
}

// The usage lines of the options.
constexpr const char* TraitColumnUsage =
    "  --column NAME     colour by the column NAME of a metadata table of many columns\n"
    "                    (strain, date, country, lineage, ... with a header row)\n"
    "                    (without --traits: the data file's information texts labelled NAME,\n"
    "                    such as \"Group 1\")\n"
    "  --key NAME        the column of the sequence names (default: the first column)\n"
    "  --period P        the column holds dates (YYYY-MM-DD, YYYY-MM, YYYY or decimal years):\n"
    "                    group them by month, quarter or year\n";

// Reads the options into `choice`; false with the usage problem in `error`. `allowRamp`
// accepts --time (a continuous colour ramp, for pictures).
inline bool ReadTraitColumnOptions(const Args& args, bool allowRamp, TraitColumnChoice& choice, std::string& error)
{
    choice = TraitColumnChoice();
    choice.Column = args.value("--column");
    choice.Key = args.value("--key");
    // Without a table, --column names a label of the data file's information texts.
    if (args.has("--key") && !args.has("--traits")) {
        error = "--key names the column of the sequence names of the table given with --traits";
        return false;
    }
    if ((args.has("--column") && choice.Column.empty()) || (args.has("--key") && choice.Key.empty())) {
        error = "--column and --key need a column name";
        return false;
    }
    if (args.has("--time") && args.has("--period")) {
        error = "--time and --period exclude each other";
        return false;
    }
    if (args.has("--time")) {
        if (!allowRamp) {
            error = "--time colours pictures; give --period month, quarter or year";
            return false;
        }
        choice.Time = TraitColumnChoice::Dates::Ramp;
    }
    if (args.has("--period")) {
        const std::string p = args.value("--period");
        if (p == "month")
            choice.Time = TraitColumnChoice::Dates::Month;
        else if (p == "quarter")
            choice.Time = TraitColumnChoice::Dates::Quarter;
        else if (p == "year")
            choice.Time = TraitColumnChoice::Dates::Year;
        else {
            error = "--period takes month, quarter or year";
            return false;
        }
    }
    // Dates without a named column come from the column "date", as metadata tables name it.
    if (choice.Time != TraitColumnChoice::Dates::None && choice.Column.empty())
        choice.Column = "date";
    if (choice.Column.empty() && !choice.Key.empty()) {
        error = "--key needs --column, the column that colours";
        return false;
    }
    return true;
}

}  // namespace cli
