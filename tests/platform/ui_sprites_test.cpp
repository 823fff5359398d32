// The committed sprite sheet: every sheet the game names is there, the flags follow the country list one
// for one, and every rectangle lies inside the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "core/countries.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble::ui {
namespace {

// Width and height from a PNG's header.
bool PngSize(const std::filesystem::path& path, int& w, int& h) {
  std::ifstream in(path, std::ios::binary);
  // A PNG opens with an 8-byte signature, then the length and type of its first chunk, 4 bytes
  // each. The width follows at byte 16 and the height at byte 20, so 24 bytes are enough.
  unsigned char header[24] = {};
  // A file that is absent or too short fails here, and w and h keep the caller's values.
  if (!in.read(reinterpret_cast<char*>(header), sizeof(header))) return false;
  if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return false;
  // PNG numbers are stored with the highest byte first: 0, 0, 8, 0 reads as 8 << 8 = 2048.
  auto be = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  w = be(16);
  h = be(20);
  return true;
}

TEST(UiSpriteSheetTest, CountryFlagsFollowTheCountryList) {
  ASSERT_TRUE(SpriteSheets::EnsureLoaded());
  ASSERT_EQ(SpriteSheets::Count("CountryIcons"), kCountryCount);
  const auto& names = CountryNames();
  for (int i = 0; i < kCountryCount; ++i) {
    // The index in the sheet doubles as the index in the country list, so order matters as much as
    // presence.
    const SpriteInfo* flag = SpriteSheets::Find("CountryIcons", i);
    ASSERT_NE(flag, nullptr) << i;
    EXPECT_EQ(flag->name, names[i]) << i;
    EXPECT_FLOAT_EQ(flag->aspect(), 1.5f) << names[i];
  }
  // The loop would still pass if list and sheet were reordered together; these two fixed positions
  // would not.
  EXPECT_EQ(SpriteSheets::IndexOf("CountryIcons", "pakistan"), 177);
  EXPECT_EQ(SpriteSheets::IndexOf("CountryIcons", "bhutan 1"), 29);
}

TEST(UiSpriteSheetTest, EverySheetTheGameNamesIsThere) {
  for (const char* sheet : {"DefaultCountry", "CoinOutline", "CrownOutline"})
    EXPECT_EQ(SpriteSheets::Count(sheet), 1) << sheet;
  // IndexOf gives a negative number for an unknown name, and 0 is a valid index, hence GE rather
  // than GT.
  for (const char* icon : {"pause", "play", "gear", "sound_on", "sound_off", "vibration", "home", "retry",
                           "arrow", "star", "lock", "gift", "trophy", "jump", "grab", "dive"})
    EXPECT_GE(SpriteSheets::IndexOf("Icons", icon), 0) << icon;
  for (const char* shape : {"white", "rounded", "button", "panel", "circle", "capsule", "glow"})
    EXPECT_GE(SpriteSheets::IndexOf("UI", shape), 0) << shape;
  EXPECT_GT(SpriteSheets::White().width, 0);
  // Shapes meant for nine-slicing carry borders that leave a middle.
  const SpriteInfo* button = SpriteSheets::Find("UI", SpriteSheets::IndexOf("UI", "button"));
  ASSERT_NE(button, nullptr);
  EXPECT_GT(button->border.x, 0);
  // Border x and z come off the width, y and w off the height. Borders of 20 and 20 on a 40 px
  // sprite would leave no middle and fail.
  EXPECT_LT(button->border.x + button->border.z, button->width);
  EXPECT_LT(button->border.y + button->border.w, button->height);
}

TEST(UiSpriteSheetTest, RectanglesLieInsideTheImage) {
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(SpriteSheets::ImagePath(), w, h)) << SpriteSheets::ImagePath();
  // The size read from the file itself must agree with the size the loader reports.
  EXPECT_EQ(Vec2(w, h), SpriteSheets::ImageSize());
  for (const std::string& sheet : SpriteSheets::SheetNames()) {
    for (int i = 0; i < SpriteSheets::Count(sheet); ++i) {
      const SpriteInfo* s = SpriteSheets::Find(sheet, i);
      ASSERT_NE(s, nullptr) << sheet << " " << i;
      EXPECT_GE(s->x, 0);
      EXPECT_GE(s->y, 0);
      // A sprite may touch the edge: x + width equal to w is still inside.
      EXPECT_LE(s->x + s->width, w) << sheet << " " << s->name;
      EXPECT_LE(s->y + s->height, h) << sheet << " " << s->name;
    }
  }
}

TEST(UiSpriteSheetTest, AMissingSpriteIsNullAndNamedRefsResolve) {
  // Valid indices end at count - 1, so the count itself is the first one out of range.
  EXPECT_EQ(SpriteSheets::Find("CountryIcons", kCountryCount), nullptr);
  EXPECT_EQ(SpriteSheets::Find("NoSheet", 0), nullptr);
  EXPECT_EQ(SpriteRef::Named("Icons", "pause"),
            (SpriteRef{"Icons", SpriteSheets::IndexOf("Icons", "pause")}));
  EXPECT_TRUE(SpriteRef::Named("Icons", "no such icon").empty());
}

}  // namespace
}  // namespace wobble::ui
