// tessara-cli: the headless front end over the engines. Each command lives in
// app/cli/cmd_<name>.cpp; the table below is generated from those files.
#include <cstdio>
#include <cstring>
#include <string>

struct CliCommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* const* summary;
};

#include "cli_commands.inc"

static void printUsage(std::FILE* out)
{
    std::fprintf(out, "usage: tessara-cli COMMAND [options]\n\ncommands:\n");
    for (const auto& c : kCliCommands)
        std::fprintf(out, "  %-10s %s\n", c.name, *c.summary);
    std::fprintf(out,
                 "\nEvery command takes --help; --version is the version command. Questions are answered No unless --yes is given.\n"
                 "Exit status: 0 success, 1 input refused or work failed, 2 usage error.\n");
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    // The option every program answers, beside the command of the same work.
    const std::string command = name == "--version" || name == "-V" ? "version" : name;
    for (const auto& c : kCliCommands)
        if (command == c.name)
            return c.run(argc - 1, argv + 1);
    std::fprintf(stderr, "tessara-cli: unknown command \"%s\"\n", name.c_str());
    printUsage(stderr);
    return 2;
}
