/*
 * Feeds literal tables to ParseMetadataTable, which fills a MetadataTable and returns an empty
 * string on success or the error message on refusal, then checks the stored rows and the lookup of
 * columns by name.
 */
#include <gtest/gtest.h>

#include "data/MetadataTable.h"

TEST(MetadataTable, ReadsNextstrainStyleTableWithQuotesBomAndMissingCells)
{
    const std::string text =
        "\xEF\xBB\xBF# exported 2026-12-01\r\n"
        "strain\tdate\tcountry\tdivision\tlineage\r\n"
        "hCoV-19/England/MILK-9E05B3/2020\t2020-12-01\tUnited Kingdom\tEngland\tB.1.1.7\r\n"
        "\r\n"
        "\"Wuhan, Hu-1\"\t2019-12\t\"China \"\"Hubei\"\"\"\r\n";
    MetadataTable table;
    ASSERT_EQ(ParseMetadataTable(text, table), "");
    EXPECT_EQ(table.Delimiter, '\t');
    EXPECT_EQ(table.HeaderLine, 2);
    ASSERT_EQ(table.Columns.size(), 5u);
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[0].Cells[4], "B.1.1.7");
    EXPECT_EQ(table.Rows[1].Line, 5);
    EXPECT_EQ(table.Rows[1].Cells[0], "Wuhan, Hu-1");
    EXPECT_EQ(table.Rows[1].Cells[2], "China \"Hubei\"");
    EXPECT_EQ(table.Rows[1].Cells[4], "");  // cut short: the missing cells are empty
    EXPECT_EQ(table.ColumnIndex("country"), 2);
    EXPECT_EQ(table.ColumnIndex("Lineage"), 4);
    EXPECT_EQ(table.ColumnIndex("lat"), MetadataTable::NoColumn);
}

TEST(MetadataTable, RefusesWhatIsNoTable)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "the table is empty"},
        {"# only a comment\n\n", "the table is empty"},
        {"name\nA\n", "line 1: the header needs at least two columns, separated by commas, semicolons or tabs"},
        {"name,site\nA,x,y\n", "line 2: 3 fields where the header has 2"},
    };
    for (const auto& c : cases) {
        MetadataTable table;
        EXPECT_EQ(ParseMetadataTable(c.text, table), c.message) << c.text;
        // A refusal leaves no rows, even after a well-formed header as in the last case.
        EXPECT_TRUE(table.Rows.empty());
    }
}

TEST(MetadataTable, ColumnNamesThatDifferOnlyInCaseNeedTheExactName)
{
    MetadataTable table;
    ASSERT_EQ(ParseMetadataTable("name,Date,date\nA,1,2\n", table), "");
    EXPECT_EQ(table.ColumnIndex("date"), 2);
    // "DATE" has no exact match and fits both "Date" and "date" when case is ignored, so neither
    // is picked.
    EXPECT_EQ(table.ColumnIndex("DATE"), MetadataTable::NoColumn);
}
