#pragma once
// The states of a data set's taxa held outside the taxa: a large alignment keeps each distinct
// sequence as its differences from a reference, and a calculation that reads it straight from
// the translation asks for one row at a time instead of holding 100,000 rows of 29,000 states.
// When a calculation is given rows, the taxa's own States are not read (they may be empty).
#include <functional>
#include <string>

// Writes the states of taxon `taxon` (1-based) at every character into `row`. Called from
// several threads at once (each with its own row).
using TaxonRows = std::function<void(int taxon, std::string& row)>;
