// What a template document may hold: numbers that fit their fields and the ranges fields declare, and
// documents no larger, more crowded or deeper than far past any level.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/runtime/app.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

// The underlying type is int, so a number with no named value, such as 77, still fits the field,
// while 4294967296 does not.
enum class TplKind { kA = 0, kB = 1 };

// Ranged and unranged fields stand side by side so that a case can tell a declared range from the
// limits of the type: count against anyInt for int, speed against lean for float.
class TplRanged : public Component {
 public:
  int count = 0;
  int anyInt = 0;
  float speed = 0;
  double weight = 0;
  float lean = 0;
  Vec3 size{1};
  std::vector<float> stops;
  TplKind kind = TplKind::kA;
};
// Both ends of a range are allowed, so 0 and 20 load for count. On size and stops the range
// applies to each element, not to the length.
WOBBLE_REGISTER_COMPONENT(TplRanged, WOBBLE_FIELD_RANGE(count, 0, 20), WOBBLE_FIELD(anyInt),
                          WOBBLE_FIELD_RANGE(speed, 0, 100), WOBBLE_FIELD(weight), WOBBLE_FIELD(lean),
                          WOBBLE_FIELD_RANGE(size, 0, 1e5), WOBBLE_FIELD_RANGE(stops, -1, 1),
                          WOBBLE_FIELD(kind));

// The argument goes between the braces of "fields", without braces of its own. The component sits
// on D under L, which is why the expected errors start with "L/D: TplRanged".
std::string WithFields(const std::string& fields) {
  return R"({"name": "L", "children": [{"name": "D", "components": [{"type": "TplRanged", "fields": {)" +
         fields + "}}]}]}";
}

// The name becomes part of the gtest test name, so it must be unique in its suite. The error
// leaves out the "Mem.json: " that the test puts in front.
struct LimitCase {
  const char* name;
  std::string text;
  std::string error;  // empty: the document loads
};

class TemplateLimitsTest : public ::testing::TestWithParam<LimitCase> {
 protected:
  App app;
};

// Parse and Build share one error string, and a case does not say which of the two should refuse.
TEST_P(TemplateLimitsTest, RefusesWhatDoesNotFitWithThePlaceNamed) {
  std::string error;
  std::unique_ptr<TemplateDocument> doc = TemplateDocument::Parse(GetParam().text, "Mem.json", error);
  std::shared_ptr<Template> t;
  // When Parse gives no document, its message must stay as it is, so Build is skipped.
  if (doc) t = doc->Build(error);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(t) << error;
  } else {
    EXPECT_FALSE(t);
    EXPECT_EQ(error, "Mem.json: " + GetParam().error);
  }
}

// The order of the checks shows in the messages. 1e39 fails the range in stops, but the float
// limit in the unranged lean; 1e400 overflows even a double, so JSON parsing stops first and no
// object is named.
INSTANTIATE_TEST_SUITE_P(
    Fields, TemplateLimitsTest,
    ::testing::Values(
        LimitCase{"InRange", WithFields(R"("count": 20, "speed": 0, "size": [0, 2, 1e5], "stops": [-1, 1])"),
                  ""},
        LimitCase{"BelowTheRange", WithFields(R"("count": -1)"), "L/D: TplRanged.count: -1 is outside 0..20"},
        LimitCase{"AboveTheRange", WithFields(R"("speed": 100.5)"),
                  "L/D: TplRanged.speed: 100.5 is outside 0..100"},
        LimitCase{"AVectorElementOutOfRange", WithFields(R"("size": [1, -2, 1])"),
                  "L/D: TplRanged.size: -2 is outside 0..100000"},
        LimitCase{"AListElementOutOfRange", WithFields(R"("stops": [0, 0.5, 3])"),
                  "L/D: TplRanged.stops: 3 is outside -1..1"},
        LimitCase{"IntPastItsType", WithFields(R"("anyInt": 2147483648)"),
                  "L/D: TplRanged.anyInt: 2147483648 is out of range for int"},
        LimitCase{"IntBelowItsType", WithFields(R"("anyInt": -2147483649)"),
                  "L/D: TplRanged.anyInt: -2147483649 is out of range for int"},
        LimitCase{"IntAtItsEnds", WithFields(R"("anyInt": -2147483648, "count": 0)"), ""},
        LimitCase{"FloatPastItsType", WithFields(R"("stops": [1e39])"),
                  "L/D: TplRanged.stops: 1e+39 is outside -1..1"},
        LimitCase{"UnrangedFloatPastItsType", WithFields(R"("lean": -1e39)"),
                  "L/D: TplRanged.lean: -1e+39 is not a finite float"},
        LimitCase{"DoublePastItsType", WithFields(R"("weight": 1e400)"),
                  "not JSON: number overflow parsing '1e400'"},
        LimitCase{"EnumOfAnyInt", WithFields(R"("kind": 77)"), ""},
        LimitCase{"EnumPastTheIntRange", WithFields(R"("kind": 4294967296)"),
                  "L/D: TplRanged.kind: 4294967296 is out of range for int"}),
    [](const auto& info) { return std::string(info.param.name); });

// 1e39 is a valid double but lies above the largest float, about 3.4e38. A scale may be negative
// or as small as 0.01; what is refused is 0, given alone or for one axis.
INSTANTIATE_TEST_SUITE_P(
    Poses, TemplateLimitsTest,
    ::testing::Values(
        LimitCase{"FarPosition", R"({"name": "L", "position": [0, 1e39, 0]})",
                  "L: position: [1]: 1e+39 is not a finite float"},
        LimitCase{"OutOfTheWorld", R"({"name": "L", "position": [0, 0, -200000]})",
                  "L: position: -200000.0 is outside -100000..100000"},
        LimitCase{"ZeroScale", R"({"name": "L", "scale": 0})", "L: scale: 0.0 is too close to 0"},
        LimitCase{"ZeroScaleAxis", R"({"name": "L", "scale": [1, 1, 0]})", "L: scale: 0.0 is too close to 0"},
        LimitCase{"MirroredScale", R"({"name": "L", "scale": [-1, 1, 0.01]})", ""},
        LimitCase{"HugeRotation", R"({"name": "L", "rotation": [1e39, 0, 0]})",
                  "L: rotation: [0]: 1e+39 is not a finite float"}),
    [](const auto& info) { return std::string(info.param.name); });

// The root counts too: 19999 children make 20000 objects, which still loads, and with 20000
// children the last one, children[19999], is one too many.
std::string Crowded(int children) {
  std::string text = R"({"name": "L", "children": [)";
  for (int i = 0; i < children; ++i) text += std::string(i ? "," : "") + R"({"name": "c"})";
  return text + "]}";
}

std::string Nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// DeepJson also has the unknown key "x", yet the depth is what gets reported, so depth is checked
// before keys. 9 << 20 bytes is 9 MiB, one above the limit.
INSTANTIATE_TEST_SUITE_P(
    Caps, TemplateLimitsTest,
    ::testing::Values(
        LimitCase{"ManyObjects", Crowded(19999), ""},
        LimitCase{"TooManyObjects", Crowded(20000), "L/c: children[19999]: more than 20000 objects"},
        LimitCase{"DeepJson", R"({"name": "L", "x": )" + Nested(200) + "}", "nested deeper than 100 levels"},
        LimitCase{"DeepBracketsInAStringAreText",
                  R"({"name": "L", "tag": ")" + std::string(500, '[') + R"("})", ""},
        // Names go into the error as written, but it stays one line.
        LimitCase{"NewlineInAComponentName", R"({"name": "L", "components": [{"type": "Mesh\nRenderer"}]})",
                  "L: Mesh\\nRenderer: unknown component type"},
        LimitCase{"ControlCharacterInAKey", R"({"name": "L", "x\u0001": 1})", "L: x\\x01: unknown key"},
        LimitCase{"TooLarge", R"({"name": "L", "tag": ")" + std::string(9 << 20, 'x') + R"("})",
                  "larger than 8 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
