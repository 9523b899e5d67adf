// Default options from the environment variable KELVARIN, read before the
// command line as less reads LESS: export KELVARIN='--wrap --resume'. The
// value is split into words at blanks; single or double quotes keep blanks
// inside a word.
#pragma once

#include <string>
#include <vector>

// The words of `value` (null: none). False with `fault` when a quote is left
// open.
bool EnvironmentOptionWords(const char* value, std::vector<std::string>& words, std::string& fault);
