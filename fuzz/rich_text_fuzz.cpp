// Rich text: any text reads into items of finite sizes, and escaped text shows exactly as typed.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ui/rich_text.hpp"

namespace {

using namespace wobble::ui;

// What a label shows of text read without markup: line breaks stay, carriage returns go, tabs are spaces.
std::string ShownPlain(std::string_view text) {
  std::u32string shown;
  for (char32_t c : Utf8::Decode(text)) {
    if (c == U'\r') continue;
    shown.push_back(c == U'\t' ? U' ' : c);
  }
  return Utf8::Encode(shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool rich : {true, false})
    for (const TextItem& item : RichText::Parse(text, TextStyle{}, rich))
      if (!std::isfinite(item.size) || item.size < 0 || item.size > 10000) std::abort();
  // A player's name entering a label never turns into markup.
  if (RichText::VisibleText(RichText::Escape(text)) != ShownPlain(text)) std::abort();
  return 0;
}
