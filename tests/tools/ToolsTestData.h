#pragma once
// Small data shared by the tests of the analysis tools.

// Three haplotypes: t1 (3) and t2 (2) differ at characters 1-4, t3 (1) equals t1 but at 6.
inline const char* const kSmallRdf =
    "  ;1.0\r\n"
    "1;2;3;4;5;6;\r\n"
    "10;10;10;10;10;10;\r\n"
    ">t1;3;;;;;;;\r\n"
    "ACGTAA\r\n"
    ">t2;2;;;;;;;\r\n"
    "TGCAAA\r\n"
    ">t3;1;;;;;;;\r\n"
    "ACGTAC\r\n";
