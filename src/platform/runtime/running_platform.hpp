#pragma once
// The platform this build runs on, for the few choices that depend on it (the rewarded ad unit id).
#include <atomic>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace wobble {

enum class RuntimePlatform { Desktop, IPhone, Android };

namespace RunningPlatform {

namespace detail {
inline std::atomic<int> gOverride{-1};

constexpr RuntimePlatform kBuiltFor =
#if defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    RuntimePlatform::IPhone;
#else
    RuntimePlatform::Desktop;
#endif
}  // namespace detail

// What the build was compiled for, unless a test set another.
inline RuntimePlatform Get() {
  const int o = detail::gOverride.load();
  return o >= 0 ? static_cast<RuntimePlatform>(o) : detail::kBuiltFor;
}

// Tests: what Get() answers until Reset().
inline void Override(RuntimePlatform platform) {
  detail::gOverride = static_cast<int>(platform);
}
inline void Reset() {
  detail::gOverride = -1;
}

}  // namespace RunningPlatform
}  // namespace wobble
