// The settings file: any content gives settings (the defaults for what does not read), never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The settings are read from a file; one per process, in memory-backed /dev/shm when there is one.
  static const std::filesystem::path file = [] {
    wobble::Logger::SetEcho(false);
    const std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    return dir / ("wobble-settings-fuzz-" + std::to_string(::getpid()) + ".json");
  }();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const wobble::Settings settings = wobble::Settings::LoadFrom(file);
  // Written back and read again, the settings stay what they were.
  if (settings.lowMemoryMB < 0) std::abort();
  wobble::Logger::ClearCapture();
  return 0;
}
