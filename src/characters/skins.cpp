/*
 * Turns a skin into colours and visible pieces. Enabling a SkinLook finds the CharacterLook on its
 * object or a parent and hands over its settings, which Apply paints and shows at once.
 * PlayerSkinId stands apart: movement code asks it which skin the first roster entry wears.
 */
#include "characters/skins.hpp"

#include "characters/contact_hooks.hpp"
#include "core/level_manager.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

int PlayerSkinId() {
  if (TutorialCourse::Current()) return -1;
  LevelManager* lm = LevelManager::Instance();
  if (!lm || lm->AllPlayersInfo.empty() || !lm->AllPlayersInfo[0]) return -1;
  return lm->AllPlayersInfo[0]->_SkinId;
}

void CharacterLook::Apply(const Color& body, const Color& limbs, const Color& accent,
                          const Color& patternColor, int pattern, int prop) {
  auto paint = [](const std::vector<Ref<MeshRenderer>>& renderers, const Color& c) {
    for (const auto& r : renderers)
      if (r) {
        // Cleared so that a material assigned earlier doesn't stay on under the new look.
        r->material = nullptr;
        r->color = c;
      }
  };
  paint(BodyRenderers, body);
  paint(LimbRenderers, limbs);
  paint(AccentRenderers, accent);
  for (size_t i = 0; i < Patterns.size(); ++i)
    if (SceneObject* p = Patterns[i].get()) {
      // Numbers start at 1: pattern 3 shows Patterns[2], while 0 matches no index and hides them
      // all. Props work the same way.
      const bool shown = static_cast<int>(i) + 1 == pattern;
      p->SetActive(shown);
      if (shown)
        for (MeshRenderer* r : p->GetComponentsInChildren<MeshRenderer>(true)) r->color = patternColor;
    }
  for (size_t i = 0; i < Props.size(); ++i)
    if (SceneObject* p = Props[i].get()) p->SetActive(static_cast<int>(i) + 1 == prop);
}

void SkinLook::OnEnable() {
  SceneObject* o = gameObject();
  CharacterLook* look = o ? o->GetComponentInParent<CharacterLook>() : nullptr;
  // Without a CharacterLook above it, enabling the look changes nothing.
  if (look) look->Apply(BodyColor, LimbColor, AccentColor, PatternColor, Pattern, Prop);
}

WOBBLE_REGISTER_COMPONENT(CharacterLook, WOBBLE_FIELD(BodyRenderers), WOBBLE_FIELD(LimbRenderers),
                          WOBBLE_FIELD(AccentRenderers), WOBBLE_FIELD(Patterns), WOBBLE_FIELD(Props),
                          WOBBLE_FIELD(Trails))
WOBBLE_REGISTER_COMPONENT(SkinLook, WOBBLE_FIELD(BodyColor), WOBBLE_FIELD(LimbColor),
                          WOBBLE_FIELD(AccentColor), WOBBLE_FIELD(PatternColor), WOBBLE_FIELD(Pattern),
                          WOBBLE_FIELD(Prop))

}  // namespace wobble
