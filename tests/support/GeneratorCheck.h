// Test support: a committed generated source must be what its generator writes today.
#pragma once

#include <initializer_list>
#include <string>

namespace enctest {

// Runs python3 tools/<script> --out into a scratch folder; each file must equal <committedDir>/<file>
// (committedDir relative to the project root).
void ExpectGeneratorReproduces(const std::string& script, const std::string& committedDir,
                               std::initializer_list<std::string> files);

}  // namespace enctest
