#pragma once
// Shared set-up of the UI tests: an App on the virtual clock, a headless 1920 x 1080 screen, and helpers
// that build elements in a line each.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace wobble::ui::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    previousScreen_ = UiSystem::ScreenSize();
    UiSystem::SetScreenSize({1920, 1080});
  }
  void TearDown() override {
    UiSystem::SetScreenSize(previousScreen_);
    Logger::SetEcho(true);
  }

  Canvas* MakeCanvas(int sortOrder = 0, std::string name = "Canvas") {
    SceneObject* o = SceneObject::Create(std::move(name));
    auto* c = o->AddComponent<Canvas>();
    c->sortOrder = sortOrder;
    return c;
  }
  // A child element with its rectangle centred at (x, y) from the parent's centre.
  static RectTransform* Element(Component* parent, std::string name, Vec2 at, Vec2 size) {
    SceneObject* o = SceneObject::Create(std::move(name), &parent->gameObject()->transform());
    RectTransform* rt = EnsureRectTransform(*o);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    return rt;
  }
  static Image* AddImage(RectTransform* rt, Color color = {1, 1, 1, 1}) {
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->color = color;
    return image;
  }

  App app;

 private:
  Vec2 previousScreen_{0};
};

}  // namespace wobble::ui::testing
