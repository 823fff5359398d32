/*
 * Typed handles over the preference store: each pairs a key with a default, so callers never
 * repeat either. Nothing is cached here; every call goes straight to the store.
 */
#include "core/prefs_keys.hpp"

#include "platform/store/preference_store.hpp"

namespace wobble {

int IntPref::Get() const {
  return Prefs::GetInt(key, defaultValue);
}
// Lets one caller use its own fallback without changing the handle's default.
int IntPref::Get(int otherDefault) const {
  return Prefs::GetInt(key, otherDefault);
}
void IntPref::Set(int value) const {
  Prefs::SetInt(key, value);
}
bool IntPref::Exists() const {
  return Prefs::HasKey(key);
}

float FloatPref::Get() const {
  return Prefs::GetFloat(key, defaultValue);
}
void FloatPref::Set(float value) const {
  Prefs::SetFloat(key, value);
}
bool FloatPref::Exists() const {
  return Prefs::HasKey(key);
}

std::string StringPref::Get() const {
  return Prefs::GetString(key, defaultValue);
}
void StringPref::Set(std::string_view value) const {
  Prefs::SetString(key, value);
}
bool StringPref::Exists() const {
  return Prefs::HasKey(key);
}

// Each index has its own key, while one default serves the family.
int IntPrefFamily::Get(int index) const {
  return Prefs::GetInt(Key(index), defaultValue);
}
void IntPrefFamily::Set(int index, int value) const {
  Prefs::SetInt(Key(index), value);
}
bool IntPrefFamily::Exists(int index) const {
  return Prefs::HasKey(Key(index));
}

}  // namespace wobble
