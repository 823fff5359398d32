// Template documents: any text is either refused with one line naming the place, or checked and built
// into a prototype that is then freed, without a crash, a sanitizer report or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/template_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every component class of the game is linked in, so documents reach the real field readers.
  static wobble::App* app = [] {
    wobble::Logger::SetEcho(false);
    return new wobble::App();
  }();
  (void)app;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::unique_ptr<wobble::TemplateDocument> doc = wobble::TemplateDocument::Parse(text, "Fuzz.json", error);
  if (!doc) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line, always
    return 0;
  }
  std::shared_ptr<wobble::Template> t = doc->Build(error);
  if (!t && (error.empty() || error.find('\n') != std::string::npos)) std::abort();
  wobble::Logger::ClearCapture();
  return 0;
}
