#pragma once
// Opens the pass track as soon as the main menu is up (as its side button would), for pictures of it and
// for tests of its first opening; optionally kills the process in the middle of a box's pay.
namespace wobble::PassTrackOpen {

// Every later entry of the menu opens the track once its screen is set up.
void AttachToMenuScenes();
// The process kills itself (SIGKILL) inside the n-th box pay (1 the first), between the pay's two writes.
void KillInsidePay(int n);

}  // namespace wobble::PassTrackOpen
