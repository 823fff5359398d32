/*
 * Builds the follow panel with the heart button that opens it, and keeps track of which of the two
 * pages has been followed. The lasting marks are preferences; Start copies them into two flags,
 * which the button handlers test so that a page already marked is not handled again. Other presses
 * go through Follow, which opens the link, stores the mark, sets the flag and fills the page's
 * radio image. The press that finds the other page already marked also unlocks the character.
 */
#include "services/social_like.hpp"

#include "core/prefs_keys.hpp"
#include "flow/ui_kit.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/scene/fields.hpp"
#include "platform/services/analytics.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/selectable.hpp"
#include "services/outside_links.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void SocialLike::Start() {
  isFbRewarded = Pref::FbRewarded.Get() != 0;
  isInstaRewarded = Pref::InstaRewarded.Get() != 0;
  // Needs the sprite and the radio images in place. BuildSocialFollow sets them only after adding
  // the component, so Start must not run before it has finished.
  if (isFbRewarded) Fill(fbRadio);
  if (isInstaRewarded) Fill(instaRadio);
}

void SocialLike::UI_OnInstaBtn() {
  if (isInstaRewarded) return;
  Follow(false);
  PlayButtonClick();
}

void SocialLike::UI_OnFbBtn() {
  if (isFbRewarded) return;
  Follow(true);
  PlayButtonClick();
}

void SocialLike::Follow(bool fb) {
  const Settings& s = Settings::Get();
  if (fb) AnalyticsSink::Current().DesignEvent("FacebookCompleted");
  OpenOutsideLink(fb ? s.facebookPageLink : s.instagramPageLink);
  // Looks at the other page's flag, since this page's is still false: the handlers return early
  // otherwise. With Instagram marked, a Facebook press gives true and sets skin 38 to 1; as a
  // first press it gives false and stores only the mark.
  const bool completes = fb ? isInstaRewarded : isFbRewarded;
  {
    // The enclosing braces end the transaction before the shop's refresh is called further down,
    // so the refresh runs after both values are written.
    Prefs::Transaction follow;  // the mark and the reward it completes land together
    (fb ? Pref::FbRewarded : Pref::InstaRewarded).Set(1);
    if (completes) Pref::Skins.Set(kRewardSkin, 1);
  }
  if (!fb) AnalyticsSink::Current().DesignEvent("InstagramCompleted");
  (fb ? isFbRewarded : isInstaRewarded) = true;
  if (completes && UpdateUnlocksAndSelected) UpdateUnlocksAndSelected();
  Fill(fb ? fbRadio : instaRadio);
}

void SocialLike::Fill(const Ref<ui::Image>& radio) {
  // A radio that is unset or already destroyed is skipped.
  if (radio) radio->sprite = radioFillSprite;
}

SocialLike* BuildSocialFollow(SceneObject* settingsBar, SceneObject* canvas) {
  using namespace ui_kit;
  using ui::AnchorPreset;
  const Settings& links = Settings::Get();
  // Read once, while the panel is built: a link that changes later does not show or hide a row.
  const bool fbShown = LinkShown(links.facebookPageLink), instaShown = LinkShown(links.instagramPageLink);

  SceneObject* panel = Screen(canvas, "SocialPanel");
  Panel(panel, {0.04f, 0.03f, 0.12f, 0.7f}, "white");
  panel->AddComponent<ui::BackPanel>();
  Ref<SceneObject> shown = panel;
  SceneObject* card = Node(panel, "Card", AnchorPreset::Center, {0, 0}, {900, 620});
  Panel(card, kPanel);
  Text(card, "Title", AnchorPreset::Top, {0, -30}, {840, 110}, "FOLLOW US", 68, kInk);
  Text(card, "Message", AnchorPreset::Top, {0, -135}, {840, 80}, "Follow both to unlock a character!", 38,
       kInk);
  ButtonNode(card, "Close", AnchorPreset::TopRight, {-24, -24}, {90, 90}, kRed, "X", [shown] {
    if (shown) shown->SetActive(false);
    PlayButtonClick();
  });

  ui::Image* heart = IconButton(settingsBar, "Follow", AnchorPreset::Top, {0, -620}, 90, "heart", [shown] {
    if (shown) shown->SetActive(true);
    PlayButtonClick();
  });
  // IconButton returns the icon's image; the button object is its parent, and hiding that hides
  // the whole button.
  SceneObject* heartButton = heart->transform().parent()->gameObject();
  heartButton->SetActive(fbShown || instaShown);  // nothing to follow: no button
  auto* social = heartButton->AddComponent<SocialLike>();
  social->radioFillSprite = Icon("check");
  const Ref<SocialLike> self = social;
  // Builds one page's row and returns its radio image. A row whose link is not shown is still
  // built, only inactive, so both radio fields get an image.
  auto row = [&](const char* name, float y, const char* caption, Color color, bool fb, bool rowShown) {
    SceneObject* r = Node(card, name, AnchorPreset::Center, {0, y}, {700, 130});
    r->SetActive(rowShown);
    ButtonNode(r, "Button", AnchorPreset::Right, {0, 0}, {560, 120}, color, caption, [self, fb] {
      if (!self) return;
      fb ? self->UI_OnFbBtn() : self->UI_OnInstaBtn();
    });
    return Picture(r, "Radio", AnchorPreset::Left, {0, 0}, {100, 100}, UiSprite("ring"), kInk);
  };
  // The rows are 130 high and their positions 160 apart, which leaves a gap of 30 between them.
  social->fbRadio = row("Facebook", -20, "FACEBOOK", kBlue, true, fbShown);
  social->instaRadio = row("Instagram", -180, "INSTAGRAM", Color{0.85f, 0.35f, 0.75f, 1}, false, instaShown);
  return social;
}

WOBBLE_REGISTER_COMPONENT(SocialLike, WOBBLE_FIELD(isFbRewarded), WOBBLE_FIELD(isInstaRewarded),
                          WOBBLE_FIELD(fbRadio), WOBBLE_FIELD(instaRadio), WOBBLE_FIELD(minWaitTime),
                          WOBBLE_FIELD(maxWaitTime), WOBBLE_FIELD(isGamePlaying))

}  // namespace wobble
