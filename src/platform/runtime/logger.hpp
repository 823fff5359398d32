#pragma once
// Plain diagnostic lines to stderr, with an in-memory capture that tests read.
#include <string>
#include <string_view>
#include <vector>

namespace wobble::Logger {

void Info(std::string_view line);
// Something worth a look that the game recovers from on its own (the ping result uses it).
void Warning(std::string_view line);
// A real failure: a lifecycle exception, a body that went non-finite, a scene that failed to load.
void Error(std::string_view line);

// Echo to stderr (on by default). Tests may turn it off to keep output quiet.
void SetEcho(bool echo);

// Every line logged since the last ClearCapture, warnings prefixed with "warning: ", errors with "error: ".
std::vector<std::string> Captured();
void ClearCapture();
// True when some captured line contains the fragment.
bool CapturedContains(std::string_view fragment);

}  // namespace wobble::Logger
