// The pass track in the menu, headless: the first opening pays every crown and coin box once and the menu's
// counters show it, later openings and a new visit of the menu pay nothing; the detail panel shows the
// middle box's own preview; a tap only logs and clicks; wheel steps add up and Enter taps the focused box;
// Back and the home button close it and the menu's backdrop returns.
#include <gtest/gtest.h>

#include <string>

#include "pass/pass_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "menu/main_menu_controller.hpp"
#include "pass/mover_rp.hpp"
#include "pass/pass_track_scene.hpp"
#include "pass/rp_item.hpp"
#include "platform/audio/audio.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/back_key.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/navigation.hpp"
#include "platform/ui/selectable.hpp"
#include "shop/shop_manager.hpp"

namespace wobble {
namespace {

// Drives the pass track through the running menu and reads the results from the saved preferences,
// the menu's counters and the track's own fields. Balances and paid marks live in the preferences,
// so a test that needs certain values sets them before its first OpenTrack, which is when the pay
// happens. Expected amounts are summed from the same box table the track uses, so they follow a
// change to that table. Moving the strip and filling the detail panel take separate steps: a snap,
// wheel step or drag end moves it, and a few Frames must pass before lastMainIndex and the panel
// are read.
struct Totals {
  int crowns = 0, coins = 0;
};

// Crown and coin boxes add their item amount to their own total, and boxes of other kinds add
// nothing. Coin boxes of 100 and 50, for example, would give 150 coins.
Totals PaidByTheTrack() {
  Totals t;
  for (const PassBox& b : PassTrackBoxes()) {
    if (b.type == RpItemType::Crown) t.crowns += b.item;
    if (b.type == RpItemType::Coins) t.coins += b.item;
  }
  return t;
}

// A missing object counts as inactive, so callers need no null check. It asks for the state in the
// hierarchy, so a preview under a hidden parent counts as not shown even when its own flag is on.
bool Active(const Ref<SceneObject>& o) {
  return o && o->activeInHierarchy();
}

TEST_F(PassTrackTest, TheFirstOpeningPaysEveryCrownAndCoinBoxOnceLaterOpeningsNothing) {
  // Starting balances that are unequal and not zero tell adding from overwriting, and would show
  // the two counters being swapped.
  Pref::TotalCrowns.Set(3);
  Pref::TotalCoins.Set(40);
  MainMenuController& mc = EnterMenu();
  EXPECT_EQ(Pref::TotalCoins.Get(), 40) << "nothing is paid before the track opens";
  const Totals paid = PaidByTheTrack();
  // Without a paying box of each kind, the sums below would hold even if the track paid nothing.
  ASSERT_GT(paid.crowns, 0);
  ASSERT_GT(paid.coins, 0);

  MoverRp& track = OpenTrack();
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3 + paid.crowns);
  EXPECT_EQ(Pref::TotalCoins.Get(), 40 + paid.coins);
  // The menu is not entered again before this check, so the opening itself must have refreshed the
  // labels.
  for (const Ref<ui::Label>& l : mc.CrownCount) EXPECT_EQ(l->text, std::to_string(3 + paid.crowns));
  for (const Ref<ui::Label>& l : mc.CoinsText) EXPECT_EQ(l->text, std::to_string(40 + paid.coins));
  for (const Ref<RpItem>& box : track.rpItems) {
    const bool pays = box->itemType == RpItemType::Crown || box->itemType == RpItemType::Coins;
    // Only a paying box gets the mark; the others stay at 0 even though the track has been opened.
    EXPECT_EQ(Pref::AdSeenRpBox.Get(box->rpId), pays ? 1 : 0) << "box " << box->rpId;
    EXPECT_FALSE(box->isLocked);
    EXPECT_TRUE(box->isFullyUnlocked);
    EXPECT_FALSE(box->lockImage->gameObject()->activeSelf());
    EXPECT_FALSE(box->watchAdBtn->activeSelf());
    EXPECT_EQ(box->xpText->text, std::to_string(box->reqLvlForUnlock));
  }

  // Three reopenings within the same menu come first, then one after entering it anew. Comparing
  // the totals once at the end is enough, because a second pay at any visit would leave them too
  // high.
  for (int visit = 0; visit < 3; ++visit) {
    mc.OnSCreenClicked(0);
    Frames(2);
    OpenTrack();
  }
  EnterMenu();  // the menu again, as after a round
  OpenTrack();
  EXPECT_EQ(Pref::TotalCrowns.Get(), 3 + paid.crowns) << "paid once however often it opens";
  EXPECT_EQ(Pref::TotalCoins.Get(), 40 + paid.coins);
}

TEST_F(PassTrackTest, ACrownBoxOfFiveShowsPlusFiveWithTheCrownAndAddsFiveOnce) {
  // Holds the box's id, which counts from 1, while the loop counts from 0: a match at index 2
  // becomes id 3. It stays -1 when the table has no such box.
  int five = -1;
  for (size_t i = 0; i < PassTrackBoxes().size(); ++i) {
    const PassBox& b = PassTrackBoxes()[i];
    // The test for five < 0 keeps only the first five-crown box unpaid. A second one would fall to
    // the else branch and be marked, so exactly one box is left to pay.
    if (b.type == RpItemType::Crown && b.item == 5 && five < 0)
      five = static_cast<int>(i) + 1;
    else
      Pref::AdSeenRpBox.Set(static_cast<int>(i) + 1, 1);  // every other box paid earlier
  }
  ASSERT_GT(five, 0);
  // With one unpaid crown box the opening must give 1 + 5 = 6, and the reopening at the end must
  // leave it at 6.
  Pref::TotalCrowns.Set(1);
  MoverRp& track = OpenTrack();
  EXPECT_EQ(Pref::TotalCrowns.Get(), 6);
  track.SnapTo(track.rpItems[IndexOf(track, five)].get());
  Frames(3);
  EXPECT_EQ(track.rpItemMainText->text, "+5 <sprite=\"CrownOutline\" index=0>");
  EXPECT_EQ(track.itemTypeText->text, "Crown");
  EXPECT_TRUE(track.rpItemMainText->gameObject()->activeSelf());
  EXPECT_FALSE(track.rpItemCharParent->activeSelf());
  EXPECT_FALSE(track.rpItemTrailParent->activeSelf());
  MainMenuController::Instance()->OnSCreenClicked(0);
  OpenTrack();
  EXPECT_EQ(Pref::TotalCrowns.Get(), 6);
}

TEST_F(PassTrackTest, TheDetailPanelShowsTheMiddleBoxsOwnPreviewOnly) {
  MoverRp& track = OpenTrack();
  for (int i = 0; i < static_cast<int>(track.rpItems.size()); ++i) {
    SCOPED_TRACE("box " + std::to_string(i));
    track.SnapToIndex(i);
    Frames(3);
    // Stops here if the snap did not bring this box to the middle, since the checks below would
    // then compare it with another box's panel.
    ASSERT_EQ(track.lastMainIndex, i);
    const RpItem& box = *track.rpItems[i];
    EXPECT_EQ(track.itemNameText->text, box.name);
    EXPECT_EQ(track.itemTypeText->text, PassRules::TypeName(box.itemType));
    const bool character = box.itemType == RpItemType::Character, trail = box.itemType == RpItemType::Trail;
    EXPECT_EQ(Active(track.rpItemCharParent), character);
    EXPECT_EQ(Active(track.rpItemTrailParent), trail);
    // The amount label serves every kind that has no model or trail to show, so exactly one of the
    // three previews is on for each box.
    EXPECT_EQ(track.rpItemMainText->gameObject()->activeSelf(), !character && !trail);
    for (const Ref<RpItem>& other : track.rpItems) {
      // Not every box has a preview object. Those that do are all checked on each round, which
      // catches a preview left on from the box before.
      if (other->mainObj) {
        EXPECT_EQ(Active(other->mainObj), other.get() == &box) << "preview of " << other->rpId;
      }
    }
  }
}

TEST_F(PassTrackTest, OfTwoEquallyBigBoxesTheEarlierIsTheMiddleOneAndTheDragsEndSnapsToIt) {
  MoverRp& track = OpenTrack();
  // Sizes are set by hand to force a tie between boxes 3 and 5. No frame may run before
  // BiggestIndex and OnEndDrag read them, because the track resizes its boxes as it lays them out.
  for (const Ref<RpItem>& box : track.rpItems) box->rectTrans->transform().SetLocalScale(Vec3(0.5f));
  track.rpItems[5]->rectTrans->transform().SetLocalScale(Vec3(0.9f));
  track.rpItems[3]->rectTrans->transform().SetLocalScale(Vec3(0.9f));
  // A scan that let a later box of equal size replace the earlier one would answer 5.
  EXPECT_EQ(track.BiggestIndex(), 3);
  ui::PointerEventData end;
  // The strip's position is checked straight after the call, while lastMainIndex is read only once
  // frames have run.
  track.OnEndDrag(end);
  EXPECT_NEAR(OnScreen(*track.rpItems[3]).center().x, TrackCentre(track).x, 1.0f);
  Frames(3);
  EXPECT_EQ(track.lastMainIndex, 3);
}

TEST_F(PassTrackTest, BoxesOffTheScreenHideWhatTheyShowUntilTheyComeBack) {
  MoverRp& track = OpenTrack();
  // Looks at the box's first child, which holds what it shows, and not at the box itself.
  auto shows = [&](int i) { return track.rpItems[i]->transform().GetChild(0)->gameObject()->activeSelf(); };
  const int last = static_cast<int>(track.rpItems.size()) - 1;
  EXPECT_TRUE(shows(0));
  EXPECT_FALSE(shows(last)) << "the last box lies far off to the right";
  track.SnapToIndex(last);
  Frames(3);
  EXPECT_TRUE(shows(last));
  EXPECT_FALSE(shows(0));
  // Hiding switches one parent off and on, so the pieces under it keep their own flags: the
  // outline returns, and the lock image stays off as it was.
  EXPECT_TRUE(track.rpItems[last]->outline->activeSelf()) << "its own pieces keep their state";
  EXPECT_FALSE(track.rpItems[last]->lockImage->gameObject()->activeSelf());
}

TEST_F(PassTrackTest, TheXpDisplayFollowsTheMenusXpRule) {
  // 730 XP reads as level 12 with 30 of that level's 100 gathered, and the bar shows the same
  // fraction, 30 / 100 = 0.3.
  Pref::TotalXp.Set(730);
  MoverRp& track = OpenTrack();
  EXPECT_EQ(track.xpLevelText->text, "12");
  EXPECT_EQ(track.xpDetailText->text, "30/100");
  EXPECT_FLOAT_EQ(track.xpBar->fillAmount, 0.3f);
}

TEST_F(PassTrackTest, ATapOnABoxOnlyLogsAndClicks) {
  MoverRp& track = OpenTrack();
  // Taken after the opening, which has already paid, so a later difference could only come from
  // the tap.
  const int crowns = Pref::TotalCrowns.Get(), coins = Pref::TotalCoins.Get();
  Logger::ClearCapture();
  Audio::ClearRequests();
  // Box 1 is beside the middle one, so lastMainIndex staying 0 shows that a tap does not snap to
  // the tapped box. Down and up at one point make it a tap and not a drag.
  const Vec2 at = OnScreen(*track.rpItems[1]).center();
  ui::EventSystem::InjectPointer(ui::PointerAction::Down, at);
  ui::EventSystem::InjectPointer(ui::PointerAction::Up, at);
  Frames(3);
  EXPECT_TRUE(Logger::CapturedContains("use this"));
  int clicks = 0;
  for (const AudioRequest& r : Audio::Requests())
    clicks += r.kind == AudioRequest::Kind::PlayOneShot && r.clip == "ButtonClick";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(track.lastMainIndex, 0) << "the strip stays";
  EXPECT_EQ(Pref::TotalCrowns.Get(), crowns);
  EXPECT_EQ(Pref::TotalCoins.Get(), coins);
}

TEST_F(PassTrackTest, WheelStepsWithinOneFrameAddUpAndEnterTapsTheFocusedBox) {
  MoverRp& track = OpenTrack();
  const Vec2 centre = TrackCentre(track);
  // All three steps are injected before a frame runs, so a track that kept only the latest step
  // would reach box 1 and not box 3.
  for (int i = 0; i < 3; ++i) ui::EventSystem::InjectScroll(centre, {0, 1});
  Frames(2);
  EXPECT_EQ(track.lastMainIndex, 3) << "three steps turned up, three boxes on";
  ui::EventSystem::InjectScroll(centre, {0, -1});
  Frames(2);
  EXPECT_EQ(track.lastMainIndex, 2);
  EXPECT_NEAR(OnScreen(*track.rpItems[2]).center().x, centre.x, 1.0f);
  // Far more steps than the two boxes left before the start, so the index has to be held at 0.
  for (int i = 0; i < 40; ++i) ui::EventSystem::InjectScroll(centre, {0, -1});
  Frames(2);
  EXPECT_EQ(track.lastMainIndex, 0) << "the wheel stops at the first box";

  bool onABox = false;
  // Steps the focus on until it lands on something with an RpItem. The limit of 80 ends the search
  // if no box can be focused, and nothing may be focused yet, hence the null check.
  for (int i = 0; i < 80 && !onABox; ++i) {
    ui::Navigation::Move(ui::NavMove::Next);
    onABox = ui::Navigation::Focused() && ui::Navigation::Focused()->GetComponent<RpItem>();
  }
  ASSERT_TRUE(onABox);
  Logger::ClearCapture();
  ui::Navigation::Submit();
  EXPECT_TRUE(Logger::CapturedContains("use this")) << "Enter taps the focused box";
  // Drops the focus so that it does not carry over into the next test.
  ui::Navigation::Clear();
}

TEST_F(PassTrackTest, ThePassButtonHidesTheShopsStandAndClosingShowsIt) {
  MainMenuController& mc = EnterMenu();
  ASSERT_NE(ShopManager::Instance(), nullptr);
  SceneObject* stand = ShopManager::Instance()->StandTrans.get();
  ASSERT_NE(stand, nullptr);
  // The stand must show beforehand, or finding it hidden after the opening would prove nothing.
  ASSERT_TRUE(stand->activeSelf());
  OpenTrack();
  EXPECT_FALSE(stand->activeSelf()) << "the track's previews stand alone";
  mc.OnSCreenClicked(0);
  Frames(2);
  EXPECT_TRUE(stand->activeSelf());
}

TEST_F(PassTrackTest, BackOrHomeClosesItTheBackdropIsAsItWasAndTheStandShowsAgain) {
  MainMenuController& mc = EnterMenu();
  // Climbs two parents up from the home screen and finds the backdrop by name, so this depends on
  // the menu keeping that layout.
  SceneObject* backdrop = MainMenuController::Instance()
                              ->Screens[0]
                              ->transform()
                              .parent()
                              ->parent()
                              ->Find("Background")
                              ->gameObject();
  backdrop->SetActive(true);  // a menu whose backdrop shows: the track hides it and puts it back
  MoverRp& track = OpenTrack();
  SceneObject* stand = SceneObject::Create("Stand");
  stand->SetActive(false);  // the pass button hid it
  // Replaces the stand once the track is open; closing must then switch on whatever standObject
  // holds at that time.
  track.standObject = stand;
  EXPECT_FALSE(backdrop->activeSelf()) << "the previews show through";
  EXPECT_TRUE(Active(track.rpExternalObj));
  EXPECT_FALSE(track.trailsObj->activeSelf()) << "a coin box in the middle shows no trail";

  ASSERT_TRUE(ui::BackKey::Press());
  Frames(2);
  EXPECT_TRUE(Active(mc.Screens[0])) << "Back leaves for home";
  EXPECT_FALSE(Active(mc.Screens[kPassTrackScreen]));
  EXPECT_TRUE(backdrop->activeSelf());
  EXPECT_FALSE(Active(track.rpExternalObj));
  EXPECT_TRUE(stand->activeSelf());

  OpenTrack();
  EXPECT_FALSE(backdrop->activeSelf());
  mc.OnSCreenClicked(0);
  Frames(2);
  EXPECT_TRUE(backdrop->activeSelf());
  EXPECT_FALSE(Active(track.rpExternalObj));

  // The earlier openings found the backdrop showing. This one finds it hidden, so a state
  // remembered from before, or simply showing it on close, would fail.
  backdrop->SetActive(false);  // the menu's world shows through without it
  OpenTrack();
  mc.OnSCreenClicked(0);
  Frames(2);
  EXPECT_FALSE(backdrop->activeSelf()) << "a hidden backdrop stays hidden";

  // Opening shows the trail set at once; the first layout then fills the detail panel for the middle box.
  mc.OnSCreenClicked(kPassTrackScreen);
  // Read before any frame has run. After OpenTrack the set is already off, as checked earlier, so
  // this opening calls the screen switch directly.
  EXPECT_TRUE(track.trailsObj->activeSelf());
  Frames(2);
  EXPECT_FALSE(track.trailsObj->activeSelf());
}

}  // namespace
}  // namespace wobble
