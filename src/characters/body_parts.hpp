#pragma once
// The thirteen parts of a character's body, by index: the order of VelkController's part lists
// (Velk_Parts, Velk_RBParts), of the dances' rig, and the names the parts' objects carry.
#include <array>
#include <string_view>

namespace wobble {

enum BodyPart : int {
  kRoot = 0,
  kBody = 1,
  kHead = 2,
  kUpperRightArm = 3,
  kLowerRightArm = 4,
  kUpperLeftArm = 5,
  kLowerLeftArm = 6,
  kUpperRightLeg = 7,
  kLowerRightLeg = 8,
  kUpperLeftLeg = 9,
  kLowerLeftLeg = 10,
  kRightFoot = 11,
  kLeftFoot = 12,
  kBodyPartCount = 13,
};

inline constexpr std::array<std::string_view, kBodyPartCount> kBodyPartNames{
    "Root",         "Body",         "Head",          "UpperRightArm", "LowerRightArm",
    "UpperLeftArm", "LowerLeftArm", "UpperRightLeg", "LowerRightLeg", "UpperLeftLeg",
    "LowerLeftLeg", "RightFoot",    "LeftFoot",
};

}  // namespace wobble
