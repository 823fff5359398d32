#include "services/clip_names.hpp"

#include "platform/audio/clip_bank.hpp"

namespace wobble::ClipNames {
namespace {

// The bank loads only names it was given; these are there before any source asks for a clip.
[[maybe_unused]] const bool gGiven = [] {
  ClipBank::AddNames(kEffects);
  ClipBank::AddNames(kMenuMusic);
  ClipBank::AddNames(kRoundMusic);
  return true;
}();

}  // namespace
}  // namespace wobble::ClipNames
