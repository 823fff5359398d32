#pragma once
// Where user data and shipped assets live.
#include <filesystem>

namespace wobble::Paths {

// $WOBBLE_DATA_DIR, else $XDG_DATA_HOME/wobble-party, else ~/.local/share/wobble-party, unless set.
std::filesystem::path UserDataDir();
void SetUserDataDir(const std::filesystem::path& dir);  // --data-dir; created on first use

// $WOBBLE_ASSETS_DIR, else the first "assets" folder found beside or above the executable, else the
// source tree's.
std::filesystem::path AssetsDir();
void SetAssetsDir(const std::filesystem::path& dir);

}  // namespace wobble::Paths
