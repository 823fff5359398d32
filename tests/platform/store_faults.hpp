#pragma once
// Save failures on demand for the preference store's tests: a trigger in the store file refuses every
// write of one key, as a full disk or a broken file would refuse it.
#include <filesystem>
#include <string>

namespace wobble::storetest {

// The store at `file` must exist (opened once); a store already open there sees the trigger at its next
// write.
void RefuseWritesOf(const std::filesystem::path& file, const std::string& key);
void AllowAllWrites(const std::filesystem::path& file);

}  // namespace wobble::storetest
