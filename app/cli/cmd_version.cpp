#include <cstdio>

extern const char* const cliSummary_version = "print the program name and version";

int cliCommand_version(int, char**)
{
    std::printf("TESSARA 4.5.1.6\n");
    return 0;
}
