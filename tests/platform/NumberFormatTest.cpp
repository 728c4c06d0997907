#include <gtest/gtest.h>

#include "data/NumberFormat.h"

TEST(NumberFormat, RoundHalfEven)
{
    const std::pair<double, int64_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0},
                                                {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(NumberFormat, GeneralFormat)
{
    struct Case { double v; int p; const char* s; };
    const Case cases[] = {
        {2.0, 4, "2"},           {2.5, 4, "2.5"},          {0.125, 2, "0.13"},   {1234.5, 4, "1235"},
        {12345.0, 4, "1.235E4"}, {0.00001, 5, "0.00001"},  {0.000001, 5, "1E-6"}, {-3.25, 5, "-3.25"},
        {1.0 / 3.0, 5, "0.33333"}, {99999.5, 5, "1E5"},    {0.0, 9, "0"},        {1e20, 15, "1E20"},
        {123456789.0, 9, "123456789"}, {0.1, 15, "0.1"},   {2.675, 3, "2.67"} /* 2.675 is 2.67499.. in binary */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGeneral(c.v, c.p), c.s) << c.v << " / " << c.p;
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
}

TEST(NumberFormat, FixedAndWidth23)
{
    EXPECT_EQ(FormatFixed(2.5, 2), "2.50");
    EXPECT_EQ(FormatFixed(0.125, 2), "0.13");
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
    EXPECT_EQ(FormatFixed(9.995, 2), "10.00");
    EXPECT_EQ(FormatFixed(-1.25, 1), "-1.3");
    EXPECT_EQ(FormatReal23(2.0), " 2.00000000000000E+0000");
    EXPECT_EQ(FormatReal23(-0.015), "-1.50000000000000E-0002");
    EXPECT_EQ(FormatReal23(0.0), " 0.00000000000000E+0000");
    EXPECT_EQ(FormatReal23(2.0).size(), 23u);
}

TEST(NumberFormat, ParsingIsStrict)
{
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("  -7"), -7);
    EXPECT_EQ(ParseInt("$1F"), 31);
    EXPECT_EQ(ParseInt("2147483647"), 2147483647);
    EXPECT_EQ(ParseInt("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", " ", "4 2", "42 ", "2147483648", "99999999999999999999", "1.5", "x", "-"})
        EXPECT_EQ(ParseInt(bad), std::nullopt) << bad;
    EXPECT_EQ(ParseFloat(" 2.5 "), 2.5);
    EXPECT_EQ(ParseFloat("1e3"), 1000.0);
    EXPECT_EQ(ParseFloat("-.5"), -0.5);
    for (const char* bad : {"", "  ", "nan", "inf", "1,5", "2.5x", "0x10"})
        EXPECT_EQ(ParseFloat(bad), std::nullopt) << bad;
}
