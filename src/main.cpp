// wobble: the game. Developer options:
//   --headless         no window, no GL, no audio device; frames on a virtual clock
//   --data-dir DIR     user data folder (also WOBBLE_DATA_DIR)
//   --seed N           seed of the shared random generator
//   --frames N         run N frames and quit
//   --scene NAME       start in this scene instead of the splash screen
//   --screenshot FILE  write a PNG of the window after --frames frames (10 unless given), then quit; the
//                      frames run on the virtual clock, 1/60 s of game time each (the level's load included)
//   --stats            print the renderer's counters and mean frame time as one JSON line at the end
//   --level KEY        play one normal round of the level template KEY (starts in _GamePlay)
//   --autoplay         the autoplayer runs the player; with --headless and --level, one round is played to
//                      its end and reported as JSON on the last line
//   --stand            with --autoplay: it only presses play, the player stands (the bots race alone)
//   --skill S          with --autoplay: how well it plays, 0..1 (0.5, an average player, unless given)
//   --difficulty P     the roster's difficulty (0..100) for the rounds played
//   --session N        with --headless --autoplay: a whole session from the splash screen, played through
//                      the UI, N rounds from the menu (0: stop at the menu), as JSON on the last line;
//                      it mixes map levels and tournaments (--seed also seeds its choices) and lists
//                      per round what was paid, and the session's other payments
//                      (in a window with --screenshot, --scene NAME makes --frames count from NAME's entry)
//   --results CASE     start in _Result with a prepared run (devtools/result_preview.hpp lists the cases:
//                      normal-win, normal-7th, normal-loss, tournament-final, tournament-out, "+spin")
//   --kill-at-end      with --frames: the process kills itself (SIGKILL) after the last frame, as one killed
//                      without warning would be (for tests of what is stored)
//   --window WxH       the window's size in points (1280x720 unless given; also the headless screen)
//   --safe-area L,T,R,B  screen pixels that a phone's notch and bars would cover (left, top, right,
//                      bottom), to see the layouts keep out of them
//   --pass-track       open the main menu's pass track as soon as the menu is up (starts in _MainMenu)
//   --kill-at-pay N    with --pass-track: the process kills itself (SIGKILL) inside the N-th box pay, between
//                      the box's mark and its balance (for tests of what is stored)
//   --gles             draw on an OpenGL ES 3.0 context, as a phone does (also WOBBLE_GL=gles)
//   --clock-speed F    the calendar clock (daily reward, reminders) runs F times as fast as game time
//   --daily-claims N   in the menu, claim N days of the daily calendar through its buttons, moving the
//                      calendar clock 20 hours on after each (with --kill-in-claim K: SIGKILL inside claim K)
//   --lab NAME         run one character-lab scenario and print its measurements as JSON on the last line
//                      (with --screenshot, the picture is taken at --frames into the scenario, else at its
//                      end; a picture not written makes the exit status 1)
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "devtools/autoplay.hpp"
#include "devtools/character_lab.hpp"
#include "devtools/daily_claims.hpp"
#include "devtools/headless_round.hpp"
#include "devtools/pass_track_open.hpp"
#include "devtools/result_preview.hpp"
#include "devtools/session_autoplay.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/window.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/runtime/wall_clock.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/services/device_utility.hpp"
#include "platform/ui/safe_area.hpp"
#include "platform/ui/ui_system.hpp"
#include "round/gameplay_scene.hpp"

namespace {

struct Options {
  bool headless = false;
  long long frames = -1;
  std::string scene;
  std::string dataDir;
  std::string screenshot;
  bool stats = false;
  bool gles = false;
  std::string level;
  std::string lab;
  std::string results;
  bool autoplay = false;
  bool killAtEnd = false;
  bool stand = false;
  float skill = wobble::Autoplay::kAverageSkill;
  bool hasDifficulty = false;
  float difficulty = 100;
  bool hasSeed = false;
  unsigned seed = 0;
  long long session = -1;  // rounds of a whole autoplayed session; -1 for none
  int width = 1280, height = 720;
  bool hasWindowSize = false;
  wobble::ui::SafeInsets safeArea;
  bool passTrack = false;
  long long killAtPay = 0;
  double clockSpeed = 1;
  wobble::DailyClaimerOptions dailyClaims;
};

void Usage() {
  std::fprintf(stderr,
               "usage: wobble [--headless] [--data-dir DIR] [--seed N] [--frames N] [--scene NAME]\n"
               "              [--screenshot FILE] [--stats] [--level KEY] [--autoplay [--stand]]\n"
               "              [--skill S] [--difficulty P] [--lab NAME] [--session N] [--results CASE]\n"
               "              [--kill-at-end] [--window WxH] [--safe-area L,T,R,B]\n"
               "              [--pass-track [--kill-at-pay N]] [--gles]\n"
               "              [--clock-speed F] [--daily-claims N [--kill-in-claim K]]\n");
}

bool ParseNumber(std::string_view text, long long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const std::string s(text);
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return end && *end == '\0' && errno != ERANGE;
}

// A whole number option in min..max; anything else is refused with the option named.
bool ParseNumberOption(std::string_view option, std::string_view text, long long min, long long max,
                       long long& out) {
  if (ParseNumber(text, out) && out >= min && out <= max) return true;
  std::fprintf(stderr, "wobble: %.*s takes a whole number %lld..%lld, not \"%.*s\"\n",
               static_cast<int>(option.size()), option.data(), min, max, static_cast<int>(text.size()),
               text.data());
  return false;
}

bool ParseFraction(std::string_view text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const std::string s(text);
  out = std::strtof(s.c_str(), &end);
  return end && *end == '\0' && out >= 0 && out <= 1;
}

// "1280x720": both sides 1..16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  const std::string s(text);
  char x = 0;
  char rest = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X'))
    return false;
  return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// "L,T,R,B": four pixel counts, 0..4096 each.
bool ParseInsets(std::string_view text, wobble::ui::SafeInsets& out) {
  const std::string s(text);
  float l = 0, t = 0, r = 0, b = 0;
  char rest = 0;
  if (std::sscanf(s.c_str(), "%f,%f,%f,%f%c", &l, &t, &r, &b, &rest) != 4) return false;
  for (float v : {l, t, r, b})
    if (!(v >= 0 && v <= 4096)) return false;
  out = {.left = l, .bottom = b, .right = r, .top = t};
  return true;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string_view v;
    long long n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--seed") {
      if (!value(v) || !ParseNumberOption(a, v, 0, 4294967295LL, n)) return false;
      o.hasSeed = true;
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--frames") {
      // A billion frames is half a year at 60 a second.
      if (!value(v) || !ParseNumberOption(a, v, 0, 1000000000LL, n)) return false;
      o.frames = n;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      o.scene = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return false;
      o.screenshot = v;
    } else if (a == "--level") {
      if (!value(v) || v.empty()) return false;
      o.level = v;
    } else if (a == "--lab") {
      if (!value(v) || v.empty()) return false;
      o.lab = v;
    } else if (a == "--results") {
      if (!value(v) || v.empty()) return false;
      o.results = v;
    } else if (a == "--kill-at-end") {
      o.killAtEnd = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--stand") {
      o.stand = true;
    } else if (a == "--skill") {
      if (!value(v) || !ParseFraction(v, o.skill)) return false;
    } else if (a == "--difficulty") {
      if (!value(v) || !ParseNumberOption(a, v, 0, 100, n)) return false;
      o.hasDifficulty = true;
      o.difficulty = static_cast<float>(n);
    } else if (a == "--session") {
      if (!value(v) || !ParseNumberOption(a, v, 0, 1000, n)) return false;
      o.session = n;
    } else if (a == "--window") {
      if (!value(v) || !ParseSize(v, o.width, o.height)) return false;
      o.hasWindowSize = true;
    } else if (a == "--safe-area") {
      if (!value(v) || !ParseInsets(v, o.safeArea)) return false;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--pass-track") {
      o.passTrack = true;
    } else if (a == "--kill-at-pay") {
      if (!value(v) || !ParseNumber(v, o.killAtPay) || o.killAtPay < 1) return false;
    } else if (a == "--clock-speed") {
      char* end = nullptr;
      if (!value(v)) return false;
      const std::string text(v);
      o.clockSpeed = std::strtod(text.c_str(), &end);
      if (!end || *end != '\0' || !(o.clockSpeed > 0 && o.clockSpeed <= 1e6)) return false;
    } else if (a == "--daily-claims") {
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 7) return false;
      o.dailyClaims.claims = static_cast<int>(n);
    } else if (a == "--kill-in-claim") {
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 7) return false;
      o.dailyClaims.killInClaim = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      return false;
    } else {
      std::fprintf(stderr, "wobble: unknown option %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!Parse(argc, argv, opt)) {
    Usage();
    return 2;
  }
  if (!opt.dataDir.empty()) wobble::Paths::SetUserDataDir(opt.dataDir);
  if (opt.hasSeed) wobble::Random::InitState(opt.seed);
  wobble::Settings::Get();  // read once, at start
  wobble::ui::SafeArea::SetInsets(opt.safeArea);

  if (!opt.level.empty()) {
    wobble::PlayLevelDirectly(opt.level);
    if (opt.scene.empty()) opt.scene = "_GamePlay";
  }
  if (!opt.results.empty() && opt.scene.empty()) opt.scene = "_Result";
  if (opt.passTrack && opt.scene.empty()) opt.scene = "_MainMenu";
  std::string scene = opt.scene.empty() ? wobble::SceneManager::NameOfBuildIndex(0) : opt.scene;
  if (!wobble::SceneManager::IsRegistered(scene)) {
    std::fprintf(stderr, "wobble: no scene named %s\n", scene.c_str());
    return 2;
  }

  // The window outlives the App, so that the App's last frame systems still have their context.
  std::unique_ptr<wobble::Window> window;
  if (!opt.headless) {
    window = wobble::Window::Create(
        {.width = opt.width, .height = opt.height, .vsync = !opt.stats, .gles = opt.gles});
    if (!window) {
      wobble::Logger::Info("wobble: no window, running headless");
      opt.headless = true;
    }
  }
  if (opt.headless && opt.hasWindowSize) wobble::ui::UiSystem::SetScreenSize({opt.width, opt.height});
  // Headless runs and pictures script the connectivity check as connected: none depends on the host.
  if (opt.headless || !opt.screenshot.empty())
    wobble::DeviceUtility::SetProvider(std::make_shared<wobble::ScriptedDeviceUtility>());
  if (!opt.lab.empty()) {
    wobble::App app(wobble::AppOptions{.virtualClock = true});
    wobble::LabOptions lab{
        .seed = opt.hasSeed ? opt.seed : 1u, .screenshot = opt.screenshot, .screenshotFrame = opt.frames};
    auto result = wobble::RunCharacterLab(app, opt.lab, lab);
    if (!result) return 2;
    std::printf("%s\n", result->Json().c_str());
    std::fflush(stdout);
    if (!result->screenshotProblem.empty()) {
      std::fprintf(stderr, "wobble: screenshot %s not written: %s\n", opt.screenshot.c_str(),
                   result->screenshotProblem.c_str());
      return 1;
    }
    return 0;
  }
  if (opt.autoplay && opt.session >= 0 && (opt.headless || !opt.screenshot.empty())) {
    // Headless, or in a window on the virtual clock for a picture taken --frames into the session.
    wobble::App app(wobble::AppOptions{.virtualClock = true});
    wobble::SessionOptions session{.rounds = static_cast<int>(opt.session), .skill = opt.skill};
    session.clockSpeed = opt.clockSpeed;
    if (opt.hasSeed) session.seed = opt.seed;  // the session's choices replay with the game's draws
    bool shot = opt.screenshot.empty();
    if (!shot) {
      session.maxFrames = std::max(1LL, opt.frames > 0 ? opt.frames : 10);
      session.countFromScene = opt.scene;
      session.beforeLastFrame = [&] {
        wobble::Screenshot::Request(opt.screenshot, [&shot](bool ok) { shot = ok; });
      };
    }
    const wobble::SessionReport report = wobble::RunAutoplayedSession(app, session);
    std::printf("%s\n", report.Json().c_str());
    std::fflush(stdout);
    if (!opt.screenshot.empty()) return shot ? 0 : 1;
    return report.finished ? 0 : 1;
  }
  if (opt.headless && opt.autoplay && !opt.level.empty() && opt.frames < 0 && opt.screenshot.empty()) {
    wobble::App app(wobble::AppOptions{.virtualClock = true});
    wobble::HeadlessRoundOptions round{.level = opt.level, .standStill = opt.stand, .skill = opt.skill};
    round.throughResults = true;
    if (opt.hasDifficulty) round.difficulty = opt.difficulty;
    const wobble::RoundReport report = wobble::HeadlessRound(app, round).Run();
    std::printf("%s\n", report.Json().c_str());
    std::fflush(stdout);
    return report.error.empty() ? 0 : 1;
  }
  if (!opt.screenshot.empty() && opt.frames < 0) opt.frames = 10;
  bool shot = opt.screenshot.empty();  // outlives the App, which may still report on the request

  // A screenshot is taken a number of frames in: on the virtual clock each is 1/60 s of game time, however
  // slowly the frames are drawn.
  wobble::App app(wobble::AppOptions{.virtualClock = opt.headless || !opt.screenshot.empty()});
  // After the App: starting it drops earlier scene subscriptions.
  if (opt.autoplay) wobble::Autoplay::AttachToGameplayScenes(opt.stand, opt.skill);
  if (opt.hasDifficulty) wobble::ApplyDifficultyToGameplayScenes(opt.difficulty);
  if (opt.passTrack) {
    wobble::PassTrackOpen::AttachToMenuScenes();
    wobble::PassTrackOpen::KillInsidePay(static_cast<int>(opt.killAtPay));
  }
  if (!opt.headless) wobble::Audio::OpenDevice();
  // The calendar: a faster clock, the claimer's own, and reminders on the desktop for real play only (a
  // headless run, a picture or a bounded run leaves the host's notifications alone).
  if (opt.clockSpeed != 1) wobble::Clock::Install(std::make_shared<wobble::ScaledWallClock>(opt.clockSpeed));
  if (opt.dailyClaims.claims > 0) wobble::AttachDailyClaimer(opt.dailyClaims);
  if (!opt.headless && opt.screenshot.empty() && !opt.autoplay && opt.frames < 0)
    wobble::LocalNotifications::Install(std::make_shared<wobble::DesktopNotificationService>());
  wobble::Time::SetTargetFrameRate(60);
  if (!opt.results.empty() && !wobble::PrepareResultPreview(opt.results)) {
    std::fprintf(stderr, "wobble: no results preview named %s\n", opt.results.c_str());
    return 2;
  }
  wobble::SceneManager::LoadScene(scene);
  const auto start = std::chrono::steady_clock::now();
  if (opt.screenshot.empty()) {
    app.Run(opt.frames);
    if (opt.killAtEnd) raise(SIGKILL);
  } else {
    // The last frame is the one written.
    app.Run(opt.frames > 0 ? opt.frames - 1 : 0);
    wobble::Screenshot::Request(opt.screenshot, [&shot](bool ok) { shot = ok; });
    if (!app.quitRequested()) app.Run(1);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  wobble::Logger::Info("wobble: " + std::to_string(wobble::Time::frameCount()) + " frames, " +
                       std::to_string(wobble::Time::unscaledTime()) + " s of game time in " +
                       std::to_string(wall) + " s, scene " + wobble::SceneManager::GetActiveScene().name());
  if (opt.stats) std::printf("%s\n", wobble::Renderer::StatsJson().c_str());
  return shot ? 0 : 1;
}
