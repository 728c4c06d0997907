// Harnesses of the diagram readers: result file (.out), MP result file (.sto), unformatted
// (.dia) and formatted (.fdi) diagrams, and the forward simulation's start population (.fsi).
#include <string>

#include "FuzzSupport.h"
#include "diagram/Dia_File.h"
#include "tools/ForwardSimulation.h"

TESSARA_FUZZ_TARGET(out)
{
    fuzz::QuietPlatform();
    TNetwork_Diagramm d;
    d.LoadResultFile(fuzz::WriteInput(data, size, ".out"));
    return 0;
}

TESSARA_FUZZ_TARGET(sto)
{
    fuzz::QuietPlatform();
    TNetwork_Diagramm d;
    d.LoadSteinerFile(fuzz::WriteInput(data, size, ".sto"));
    return 0;
}

TESSARA_FUZZ_TARGET(dia)
{
    fuzz::QuietPlatform();
    TNetwork_Diagramm d;
    d.LoadFromFile(fuzz::WriteInput(data, size, ".dia"));
    return 0;
}

TESSARA_FUZZ_TARGET(fdi)
{
    fuzz::QuietPlatform();
    TNetwork_Diagramm d;
    DiagramDisplayOptions options;
    d.LoadFormatted(fuzz::WriteInput(data, size, ".fdi"), options);
    return 0;
}

TESSARA_FUZZ_TARGET(fsi)
{
    fuzz::QuietPlatform();
    TPopulation population;
    LoadStartPopulation(fuzz::WriteInput(data, size, ".fsi"), population);
    return 0;
}
