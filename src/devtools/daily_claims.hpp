#pragma once
// The daily calendar as a player would use it, through its buttons: tapping the day it offers and closing it.
// The session autoplayer uses the taps; the claimer runs the menu alone (`--daily-claims N`): it opens the
// calendar with the gift button and claims N days, moving its own clock to 20 hours after the stored claim
// whenever the next day is not due yet, for tests of what a killed process leaves in the store.
namespace wobble {

// One tap on the open calendar, once it has been up `readSeconds` of real time: the offered day, else the
// close button; false when there is no calendar to tap (or nothing on it can be pressed yet).
// `claimed` is set when the tap claimed a day.
bool TapDailyRewardPanel(bool* claimed = nullptr);

struct DailyClaimerOptions {
  int claims = 0;
  // When above 0, the process kills itself (SIGKILL) inside that claim, after its writes and before they are
  // committed.
  int killInClaim = 0;
};
// Installs a clock of its own (starting at the system's now) and claims on every menu entry.
void AttachDailyClaimer(const DailyClaimerOptions& options);

}  // namespace wobble
