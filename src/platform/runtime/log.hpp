#pragma once
// Plain diagnostic lines to stderr, with an in-memory capture that tests read.
#include <string>
#include <string_view>
#include <vector>

namespace wobble::Log {

void Info(std::string_view line);
// The only level above plain lines; the ping result uses it.
void Warning(std::string_view line);

// Echo to stderr (on by default). Tests may turn it off to keep output quiet.
void SetEcho(bool echo);

// Every line logged since the last ClearCapture, warnings prefixed with "warning: ".
std::vector<std::string> Captured();
void ClearCapture();
// True when some captured line contains the fragment.
bool CapturedContains(std::string_view fragment);

}  // namespace wobble::Log
