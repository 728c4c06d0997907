// Traits from one column of a metadata table of many columns, sampling dates, and the matching
// of a data file's taxa to the table's rows.
#include <gtest/gtest.h>

#include <cmath>

#include "common/TestSupport.h"
#include "data/MetadataTable.h"
#include "data/SamplingDates.h"
#include "data/TraitTable.h"

namespace {

MetadataTable nextstrain()
{
    MetadataTable table;
    EXPECT_EQ(ReadMetadataTable(FixturePath("data/metadata.tsv"), table), "");
    return table;
}

std::string groupOf(const TraitTable& t, const std::string& name)
{
    for (const auto& row : t.Rows)
        if (row.Name == name) {
            if (row.Missing)
                return "(missing)";
            for (size_t g = 0; g < t.Groups.size(); ++g)
                if (row.Counts[g] > 0)
                    return t.Groups[g];
        }
    return "(no row)";
}

}  // namespace

TEST(SamplingDates, ParsesIsoDatesMonthsYearsAndDecimalYears)
{
    struct Case {
        const char* text;
        bool valid;
        double year;
        bool incomplete;
    };
    const Case cases[] = {
        {"2021-01-01", true, 2021 + 0.5 / 365, false},
        {"2020-12-31", true, 2020 + 365.5 / 366, false},  // a leap year
        {" 2021-03-06 ", true, 2021 + 64.5 / 365, false},
        {"2021-03", true, 2021 + (59 + 15.5) / 365, true},  // the middle of March
        {"2021-03-XX", true, 2021 + (59 + 15.5) / 365, true},
        {"2021", true, 2021.5, true},
        {"2021-XX-XX", true, 2021.5, true},
        {"2021.25", true, 2021.25, false},
        {"2021-02-29", false, 0, false},
        {"2020-02-29", true, 2020 + 59.5 / 366, false},
        {"2021-13-01", false, 0, false},
        {"2021-00", false, 0, false},
        {"21-03-06", false, 0, false},
        {"2021/03/06", false, 0, false},
        {"2021-3-6", false, 0, false},
        {"2021.", false, 0, false},
        {"", false, 0, false},
        {"unknown", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = ParseSamplingDate(c.text);
        ASSERT_EQ(date.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_NEAR(date->Year, c.year, 1e-9);
        EXPECT_EQ(date->Incomplete, c.incomplete);
    }
}

TEST(SamplingDates, DaysAndPeriodsComeBackFromDecimalYears)
{
    // Every day of a leap year and of the next year, through its decimal year and back.
    for (int year : {2020, 2021})
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                char text[16];
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
                const auto date = ParseSamplingDate(text);
                if (!date)
                    continue;
                ASSERT_EQ(FormatDay(date->Year), text);
                ASSERT_EQ(PeriodLabel(date->Year, DatePeriod::Month), std::string(text).substr(0, 7));
            }
    EXPECT_EQ(PeriodLabel(ParseSamplingDate("2021-03-31")->Year, DatePeriod::Quarter), "2021-Q1");
    EXPECT_EQ(PeriodLabel(ParseSamplingDate("2021-04-01")->Year, DatePeriod::Quarter), "2021-Q2");
    EXPECT_EQ(PeriodLabel(ParseSamplingDate("2021-12-31")->Year, DatePeriod::Year), "2021");
    // A year alone stands for its middle, which falls in July.
    EXPECT_EQ(PeriodLabel(ParseSamplingDate("2021")->Year, DatePeriod::Month), "2021-07");
    EXPECT_EQ(FormatDateForSpan(2021.5, 1), "2021-07-02");
    EXPECT_EQ(FormatDateForSpan(2021.5, 5), "2021-07");
    EXPECT_EQ(FormatDateForSpan(2021.5, 50), "2021");
}

TEST(MetadataTraits, OneColumnOfANextstrainTable)
{
    const MetadataTable metadata = nextstrain();
    TraitTable t;
    ASSERT_EQ(TraitsFromColumn(metadata, {"strain", "country"}, t), "");
    EXPECT_TRUE(t.GroupPerSequence);
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"Denmark", "United Kingdom", "Spain", "Italy"}));
    EXPECT_EQ(groupOf(t, "Wales/PHWC-71F9DC/2020"), "United Kingdom");
    EXPECT_EQ(groupOf(t, "Wales/PHWC-8812AA/2021"), "(missing)");  // "?"
    EXPECT_EQ(t.MissingValues, 1);
    EXPECT_EQ(TraitColumnMessage(t),
              "1 row of the table has no value in the column \"country\"; its sequence gets no trait.");
    // Column names regardless of letter case; the key defaults to the first column.
    ASSERT_EQ(TraitsFromColumn(metadata, {"", "PANGO_LINEAGE"}, t), "");
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"B.1.1.7", "B.1.177"}));
    EXPECT_EQ(t.Column, "pango_lineage");
    // Another key column: the divisions name the rows (England twice is a repeat).
    EXPECT_EQ(TraitsFromColumn(metadata, {"division", "country"}, t),
              "line 6: the sequence \"England\" is listed again (first on line 3)");

    EXPECT_EQ(TraitsFromColumn(metadata, {"strain", "region"}, t),
              "the table has no column \"region\"; its columns are \"strain\", \"date\", \"country\", \"division\", "
              "\"pango_lineage\", \"host\"");
    EXPECT_EQ(TraitsFromColumn(metadata, {"name", "country"}, t).substr(0, 50),
              "the table has no column \"name\" for the sequence na");
    EXPECT_EQ(TraitsFromColumn(metadata, {"strain", "strain"}, t),
              "the column \"strain\" holds the sequence names and cannot colour them too");
    // The two shapes read before are read alike without a column.
    EXPECT_EQ(ParseTraits("name,site\nA,Oslo\n", t, {}), "");
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"Oslo"}));
    EXPECT_NE(ParseTraits("strain\tdate\tcountry\nA\t2021-03-06\tNorway\n", t, {}).find("is not a whole number"),
              std::string::npos);
}

TEST(MetadataTraits, DatesAsARampOrByPeriod)
{
    const MetadataTable metadata = nextstrain();
    TraitTable t;
    ASSERT_EQ(TraitsFromColumn(metadata, {"strain", "date", TraitColumnChoice::Dates::Ramp}, t), "");
    EXPECT_TRUE(t.TimeRamp);
    // Every date a group, in time order, each with its decimal year.
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"2020-10-05", "2020-11-20", "2020-12-01", "2021-01", "2021-01-30",
                                                  "2021-02-01", "2021-02-14", "2021-03-02"}));
    ASSERT_EQ(t.GroupYears.size(), t.Groups.size());
    for (size_t g = 1; g < t.GroupYears.size(); ++g)
        EXPECT_LT(t.GroupYears[g - 1], t.GroupYears[g]);
    EXPECT_EQ(t.IncompleteDates, 1);
    EXPECT_EQ(t.MissingValues, 1);  // Wales/PHWC-71F9DC/2020 has no date
    EXPECT_EQ(groupOf(t, "Wales/PHWC-71F9DC/2020"), "(missing)");

    ASSERT_EQ(TraitsFromColumn(metadata, {"strain", "date", TraitColumnChoice::Dates::Month}, t), "");
    EXPECT_FALSE(t.TimeRamp);
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"2020-10", "2020-11", "2020-12", "2021-01", "2021-02", "2021-03"}));
    EXPECT_EQ(groupOf(t, "Spain/VH-0002/2021"), "2021-01");
    ASSERT_EQ(TraitsFromColumn(metadata, {"strain", "date", TraitColumnChoice::Dates::Quarter}, t), "");
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"2020-Q4", "2021-Q1"}));
    ASSERT_EQ(TraitsFromColumn(metadata, {"strain", "date", TraitColumnChoice::Dates::Year}, t), "");
    EXPECT_EQ(t.Groups, (std::vector<std::string>{"2020", "2021"}));

    // Cells that are no dates are counted and shown; a column without any date is refused.
    ASSERT_EQ(ParseTraits("id,when\na,2021-03-06\nb,06/03/2021\nc,2021-02-30\nd,2021\n", t,
                          {"", "when", TraitColumnChoice::Dates::Year}),
              "");
    EXPECT_EQ(t.NotDateCount, 2);
    EXPECT_EQ(TraitColumnMessage(t),
              "2 rows of the column \"when\" hold no date (YYYY-MM-DD, YYYY-MM, YYYY or a decimal year): "
              "\"06/03/2021\", \"2021-02-30\"; their sequences get no trait.\n"
              "1 date gives only a month or a year and is taken as the middle of it.");
    EXPECT_EQ(ParseTraits("id,when\na,spring\n", t, {"", "when", TraitColumnChoice::Dates::Month}),
              "the column \"when\" holds no date");
}

TEST(MetadataTraits, TaxaMatchByWholeNameFirstWordDataFileNameOrOneField)
{
    TraitTable t;
    ASSERT_EQ(ParseTraits("name,site\n"
                          "MN908947.3 Severe acute respiratory syndrome coronavirus 2,Wuhan\n"
                          "OK091006.1,USA\n"
                          "hCoV-19/Wales/PHWC-71F9DC/2020,Wales\n"
                          "EPI_ISL_1,Denmark\n"
                          "EPI_ISL_2,Norway\n"
                          "SHORT,Iceland\n",
                          t),
              "");
    const TraitRowFinder finder(t);
    struct Case {
        std::vector<std::string> originals;
        std::string dataName;
        int64_t individuals;
        std::vector<std::pair<size_t, int64_t>> rows;
        int64_t withoutGroup;
    };
    const Case cases[] = {
        // The whole header, description included.
        {{"MN908947.3 Severe acute respiratory syndrome coronavirus 2"}, "MN908947.3", 1, {{0, 1}}, 0},
        // Its first word, the FASTA identifier.
        {{"OK091006.1 Severe acute respiratory syndrome coronavirus 2 isolate X"}, "OK091006.1", 1, {{1, 1}}, 0},
        // The data file's name, for all of the taxon's individuals.
        {{"Iceland/long name of a sample/2020"}, "SHORT", 3, {{5, 3}}, 0},
        {{}, "short", 2, {{5, 2}}, 0},
        // One "|"-field of a database record.
        {{"hCoV-19/Wales/PHWC-71F9DC/2020|EPI_ISL_1377247|2020-12-12"}, "EPI_ISL_1377247", 1, {{2, 1}}, 0},
        // Two fields that name two rows tell nothing.
        {{"x|EPI_ISL_1|EPI_ISL_2"}, "x", 1, {}, 1},
        // A merged taxon: each original name is one individual; the one without a row and the
        // individuals beyond the names have no group.
        {{"OK091006.1 isolate A", "nowhere/2020", "x|EPI_ISL_2|y"}, "OK091006.1", 4, {{1, 1}, {4, 1}}, 2},
        {{"nothing like it"}, "NOTHING", 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataName);
        const TraitRowFinder::Match m = finder.MatchTaxon(c.originals, c.dataName, c.individuals);
        EXPECT_EQ(m.Rows, c.rows);
        EXPECT_EQ(m.IndividualsWithoutGroup, c.withoutGroup);
    }

    // The count of matches, and the message when none matched names both sides.
    TraitMatchCount count;
    count.Add(finder.MatchTaxon({}, "NOTHING", 1));
    count.Add(finder.MatchTaxon({"alpha beta"}, "alpha", 1));
    EXPECT_EQ(TraitMatchMessage(count, t),
              "No sequence has a row in the traits table, so it cannot colour the network. The sequences are named "
              "\"NOTHING\", \"alpha beta\"; the table names \"MN908947.3 Severe acute respiratory syndrome "
              "coronavirus 2\", \"OK091006.1\", \"hCoV-19/Wales/PHWC-71F9DC/2020\", \"EPI_ISL_1\", \"EPI_ISL_2\" "
              "and 1 more. The names are matched whole, by their first word, as the data file names them, or by one "
              "\"|\"-field.");
    count.Add(finder.MatchTaxon({}, "SHORT", 1));
    EXPECT_EQ(TraitMatchMessage(count, t), "1 of 3 sequences have a row in the traits table.");
}
