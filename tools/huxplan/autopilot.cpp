#include "tools/huxplan/autopilot.h"

#include <chrono>
#include <map>
#include <memory>
#include <sstream>

#include "display/display.h"
#include "game/game.h"
#include "images/picture.h"
#include "images/sprites.h"
#include "platform/pc/keyboard.h"
#include "platform/runtime.h"

namespace hux::plan {

namespace {

// A key is held this long: well inside the frame of about 28.5 ms, so that it is up again
// before the next frame begins and the keyboard never starts to repeat it.
constexpr std::int64_t kHoldMs = 8;
constexpr std::int64_t kIntroSpacesMs[] = {1000, 2000, 3000};

struct PilotError {
  std::string message;
};

std::int64_t ceilMs(EmuTime t) {
  return (t + kNsPerMs - 1) / kNsPerMs;
}

std::string describe(const Expected& e) {
  std::ostringstream s;
  s << "room " << e.currentRoom << " x " << e.x << " y " << e.y << " lives " << e.lives
    << " creatures " << int{e.aliveCreatures} << " bomb " << e.bombActive << " won " << e.gameWon;
  return s.str();
}

// The real game and the hand that plays it. Decisions are taken between two frames: with the
// world as frame j left it and the key of frame j + 1 already typed, a key typed now reaches the
// BIOS buffer during frame j + 1's wait for the retrace and is read by frame j + 2.
class Pilot {
 public:
  explicit Pilot(const AutopilotOptions& o)
      : options_(o),
        m_({.display = true, .audio = true, .stopAt = o.untilMs * kNsPerMs},
           {.fileSystem = std::make_shared<PosixFileSystem>(o.data), .startTime = o.clock}) {
    m_.runtime.setRandomDraws({0});
  }

  AutopilotResult fly();

 private:
  void decide();
  void frameEnded();
  void tap(std::int64_t ms, PcKey key, const char* name);

  AutopilotOptions options_;
  HeadlessGame m_;
  Sim rootSim_;

  AutopilotResult result_;
  std::int64_t framesDone_ = 0;
  bool beforeFrameCalled_ = false;
  bool planningDone_ = false;
  std::map<std::int64_t, Action> actions_;     // by the frame that reads the key
  std::map<std::int64_t, Expected> expected_;  // by the frame that leaves it
};

void Pilot::tap(std::int64_t ms, PcKey key, const char* name) {
  m_.host.tap(ms * kNsPerMs, key);
  result_.script.push_back({ms, ScriptEvent::Verb::tap, name});
}

void Pilot::decide() {
  if (planningDone_) return;
  const std::int64_t j = framesDone_;
  if (!actions_.contains(j + 2)) {
    // The world as the key already typed will leave it is where the plan starts.
    rootSim_.world() = m_.game.world;
    auto typed = actions_.find(j + 1);
    rootSim_.step(typed == actions_.end() ? Action::none : typed->second);
    const World& root = rootSim_.world();
    expected_.try_emplace(j + 1, expectedOf(root));
    if (root.gameWon) {
      planningDone_ = true;
      return;
    }
    auto started = std::chrono::steady_clock::now();
    RoomPlan plan = planRoom(root, options_.search);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result_.planningSeconds += seconds;
    result_.framesTried += plan.framesTried;
    ++result_.roomsPlanned;
    RoomLog log{root.currentRoom, j + 2,  static_cast<std::int64_t>(plan.actions.size()), 0,
                plan.framesTried, seconds};
    for (Action a : plan.actions) log.bombs += a == Action::insert;
    result_.rooms.push_back(log);
    if (plan.actions.empty()) {
      throw PilotError{"no way out of room " + std::to_string(root.currentRoom) + " found"};
    }
    for (std::size_t i = 0; i < plan.actions.size(); ++i) {
      auto frame = j + 2 + static_cast<std::int64_t>(i);
      actions_[frame] = plan.actions[i];
      expected_[frame] = plan.expected[i];
    }
  }
  Action a = actions_.at(j + 2);
  if (a == Action::none) return;
  std::int64_t ms = ceilMs(m_.pc.now());
  m_.host.press(ms * kNsPerMs, keyOf(a));
  m_.host.release((ms + kHoldMs) * kNsPerMs, keyOf(a));
  result_.script.push_back({ms, ScriptEvent::Verb::press, scriptName(a)});
  result_.script.push_back({ms + kHoldMs, ScriptEvent::Verb::release, scriptName(a)});
}

void Pilot::frameEnded() {
  const std::int64_t j = ++framesDone_;
  const World& w = m_.game.world;
  if (auto e = expected_.find(j); e != expected_.end()) {
    Expected real = expectedOf(w);
    if (real != e->second) {
      throw PilotError{"frame " + std::to_string(j) + " left " + describe(real) +
                       ", the plan said " + describe(e->second)};
    }
  }
  if (w.gameWon) {
    result_.winFrame = j;
    result_.livesAtWin = w.hero.lives;
    std::int64_t ms = ceilMs(m_.pc.now()) + options_.endPauseMs;
    tap(ms, keys::space, "space");
    tap(ms + options_.endPauseMs, keys::letter('y'), "y");
    planningDone_ = true;
    return;
  }
  // A game whose room loop calls only afterFrame is decided here, at the same moment.
  if (!beforeFrameCalled_) decide();
}

AutopilotResult Pilot::fly() {
  for (std::int64_t ms : kIntroSpacesMs) tap(ms, keys::space, "space");
  m_.game.beforeFrame = [this] {
    beforeFrameCalled_ = true;
    decide();
  };
  m_.game.afterFrame = [this] { frameEnded(); };
  try {
    m_.game.run();
  } catch (const ProgramExit& e) {
    result_.exitCode = e.code;
    result_.endMs = static_cast<double>(m_.pc.now()) / kNsPerMs;
  } catch (const HostStop& s) {
    result_.failure =
        "the program was still running at " + std::to_string(options_.untilMs) + " ms";
    result_.endMs = static_cast<double>(s.at) / kNsPerMs;
  } catch (const PilotError& e) {
    result_.failure = e.message;
    result_.endMs = static_cast<double>(m_.pc.now()) / kNsPerMs;
  }
  result_.frames = framesDone_;
  result_.lines = m_.host.lines();
  result_.tones = m_.host.tones();
  if (result_.failure.empty() && !result_.winFrame) result_.failure = "the game was not won";
  return result_;
}

}  // namespace

std::string scriptText(const std::vector<ScriptEvent>& events,
                       const std::vector<std::string>& comments) {
  std::ostringstream out;
  for (const std::string& c : comments) out << "# " << c << '\n';
  for (const ScriptEvent& e : events) {
    const char* verb = e.verb == ScriptEvent::Verb::press     ? "press"
                       : e.verb == ScriptEvent::Verb::release ? "release"
                                                              : "tap";
    out << e.ms << ' ' << verb << ' ' << e.key << '\n';
  }
  return out.str();
}

AutopilotResult fly(const AutopilotOptions& options) {
  // A real game, a sim and their two PCs with their frame buffers: kept off the stack.
  auto pilot = std::make_unique<Pilot>(options);
  return pilot->fly();
}

}  // namespace hux::plan
