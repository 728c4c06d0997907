#pragma once
// Shared pieces of the reader harnesses. Each harness is one function taking the bytes of a
// file; the fuzz build makes one libFuzzer program of each, the
// normal build links every harness into test_fuzz, which replays the corpora through them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the bytes to this process's scratch file with the given extension (".rdf", ...)
// and returns its path. The readers take file names, so the input goes through a file.
std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension);

// Removes a file a reader or translator may have written next to the input.
void RemoveFile(const std::string& path);

// Messages are dropped, questions answered No, file dialogs cancelled, no pumping and a
// fixed clock: the readers run as the command line runs them, but silently.
void QuietPlatform();

}  // namespace fuzz

// Defines the harness `name`: FuzzTarget_name(data, size), always returning 0. The fuzz build
// generates one libFuzzer entry point per harness that calls it.
#define TESSARA_FUZZ_TARGET(name) int FuzzTarget_##name(const uint8_t* data, size_t size)
