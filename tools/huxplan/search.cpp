#include "tools/huxplan/search.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>

#include "game/constants.h"

namespace hux::plan {

namespace {

// A creature's place after some frames of motion.
struct Place {
  std::int16_t x = 0, y = 0;
};

// The part of the world that differs between candidates: the current room and the hero. The
// other rooms and the globals stay as the root left them.
struct Candidate {
  Room room;
  Actor hero;
  bool gameWon = false;
};

// What decides a candidate's future. The creatures and the falling objects move the same in
// every candidate of a frame, whatever the hero does, so only who is still alive matters; the
// hero's walk frame decides nothing.
struct Key {
  std::int16_t x, y, lives, bombX, bombY;
  Real6::Bytes bombFrame;
  std::uint8_t alive, bombActive, pickup;

  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<std::uint16_t>(k.x));
    mix(static_cast<std::uint16_t>(k.y));
    mix(static_cast<std::uint16_t>(k.lives));
    mix(static_cast<std::uint16_t>(k.bombX));
    mix(static_cast<std::uint16_t>(k.bombY));
    for (std::uint8_t b : k.bombFrame) mix(b);
    mix(k.alive);
    mix(k.bombActive);
    mix(k.pickup);
    return static_cast<std::size_t>(h);
  }
};

std::uint8_t aliveMask(const Room& r) {
  std::uint8_t m = 0;
  for (std::int16_t s = 1; s <= 3; ++s) {
    if (r.actors[s].active) m = static_cast<std::uint8_t>(m | (1u << (s - 1)));
  }
  return m;
}

// How a candidate back-links to the one it came from.
struct Link {
  std::int32_t parent;
  Action action;
};

class RoomSearch {
 public:
  RoomSearch(const World& root, const SearchOptions& options)
      : root_(root), options_(options), roomNumber_(root.currentRoom) {
    const Room& r = root.rooms[roomNumber_];
    lastRoom_ = roomNumber_ == kRoomCount;
    exitX_ = r.exitX;
  }

  RoomPlan run();

 private:
  // Where the creatures of the room are `frames` frames after the root.
  const Place& placeOf(std::size_t frames, std::int16_t slot);
  // Loads `c` into the sim's world.
  void load(const Candidate& c);
  // How good the sim's world is after `frames` frames, for ordering the beam.
  std::int64_t score(std::size_t frames);
  // How far the hero in the sim's world has come towards the way out, lives aside.
  std::int64_t progress();
  std::vector<Action> actionsFor(const Candidate& c) const;
  RoomPlan finish(std::vector<Action> actions, std::int64_t tried);

  const World& root_;
  SearchOptions options_;
  std::int16_t roomNumber_;
  bool lastRoom_ = false;
  std::int16_t exitX_ = 0;
  Sim sim_;
  // A second sim for the creatures' way, worked out while sim_ holds a candidate.
  Sim placesSim_;
  std::vector<std::array<Place, 3>> places_;
};

const Place& RoomSearch::placeOf(std::size_t frames, std::int16_t slot) {
  if (places_.empty()) {
    // The creatures move whatever the hero does, so their way is worked out once.
    placesSim_.world() = root_;
    places_.emplace_back();
  }
  while (places_.size() <= frames) {
    placesSim_.game().moveCreatures();
    std::array<Place, 3> p;
    for (std::int16_t s = 1; s <= 3; ++s) {
      const Actor& a = placesSim_.world().rooms[roomNumber_].actors[s];
      p[static_cast<std::size_t>(s - 1)] = {a.x, a.y};
    }
    places_.push_back(p);
  }
  return places_[frames][static_cast<std::size_t>(slot - 1)];
}

void RoomSearch::load(const Candidate& c) {
  World& w = sim_.world();
  w.rooms[roomNumber_] = c.room;
  w.hero = c.hero;
  w.gameWon = c.gameWon;
  w.currentRoom = roomNumber_;
}

std::int64_t RoomSearch::score(std::size_t frames) {
  const World& w = sim_.world();
  const Room& r = w.rooms[roomNumber_];
  const Actor& hero = w.hero;
  // A creature that a bomb on its way will kill counts as dead already: without that the beam
  // would not keep a throw alive for the 28 frames until its blast.
  int dead = 0;
  const Prop& bomb = r.props[kBombSlot];
  std::optional<std::size_t> blastIn;
  if (bomb.active && bomb.frame < bomb.frameMax) {
    blastIn = static_cast<std::size_t>((bomb.frameMax - bomb.frame.toDouble()) * 4 + 0.5);
  }
  for (std::int16_t s = 1; s <= 3; ++s) {
    const Actor& a = r.actors[s];
    if (!a.active) {
      ++dead;
    } else if (blastIn) {
      const Place& p = placeOf(frames + *blastIn, s);
      if (std::abs(p.x - bomb.x) < kBlastOnCreature && std::abs(p.y - bomb.y) < kBlastOnCreature) {
        ++dead;
      }
    }
  }
  return std::int64_t{hero.lives} * 1'000'000 + dead * 1'000 + progress();
}

std::int64_t RoomSearch::progress() {
  const Actor& hero = sim_.world().hero;
  if (lastRoom_) return 300 - std::abs(hero.x - exitX_) + 3 * (hero.yMax - hero.y);
  return hero.x;
}

std::vector<Action> RoomSearch::actionsFor(const Candidate& c) const {
  std::vector<Action> out{Action::none};
  const Actor& h = c.hero;
  if (h.y == h.yMax) {
    out.push_back(Action::right);
    out.push_back(Action::left);
  }
  if (!c.room.props[kBombSlot].active) out.push_back(Action::insert);
  // Climbing is only for the way out of the last room: elsewhere it costs twenty frames for a
  // pickup that a hero who loses no life does not need.
  if (lastRoom_) {
    if (std::abs(h.x - exitX_) < kWayUpReach && h.y > h.yMin) out.push_back(Action::up);
    if (h.y < h.yMax) out.push_back(Action::down);
  }
  return out;
}

RoomPlan RoomSearch::run() {
  const std::int16_t rootLives = root_.hero.lives;
  std::vector<Candidate> beam(1);
  beam[0].room = root_.rooms[roomNumber_];
  beam[0].hero = root_.hero;
  beam[0].gameWon = root_.gameWon;

  std::vector<std::vector<Link>> links;
  std::int64_t tried = 0;

  // The best way out that lost lives, in case none is found that loses none.
  std::optional<std::pair<std::int16_t, std::vector<Action>>> fallback;
  auto pathTo = [&](std::size_t layer, std::int32_t index, Action last) {
    std::vector<Action> path{last};
    for (std::size_t l = layer; l > 0; --l) {
      const Link& k = links[l - 1][static_cast<std::size_t>(index)];
      path.push_back(k.action);
      index = k.parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
  };

  struct Scored {
    std::int64_t score;
    std::int64_t progress;
    std::int32_t index;
  };
  std::vector<Candidate> next;
  std::vector<Link> nextLinks;
  std::vector<Scored> order;
  std::unordered_set<Key, KeyHash> seen;
  std::size_t lastLayer = static_cast<std::size_t>(options_.maxFrames);
  for (std::size_t layer = 0; layer < lastLayer; ++layer) {
    if (beam.empty()) break;
    // The world outside the current room is the root's in every candidate.
    sim_.world() = root_;
    next.clear();
    nextLinks.clear();
    order.clear();
    seen.clear();
    std::optional<std::pair<std::int16_t, std::vector<Action>>> found;
    for (std::size_t i = 0; i < beam.size(); ++i) {
      for (Action a : actionsFor(beam[i])) {
        load(beam[i]);
        sim_.step(a);
        ++tried;
        World& w = sim_.world();
        if (w.hero.lives < 0) continue;
        bool out = w.currentRoom != roomNumber_;
        if (out || w.gameWon) {
          // Back to the left is no way forward. Either way out leaves the neighbour's bomb
          // cleared in the sim's world, which no candidate of this room looks at.
          if (out && w.currentRoom < roomNumber_) continue;
          std::int16_t lives = w.hero.lives;
          if (!found || lives > found->first) {
            found = {lives, pathTo(layer, static_cast<std::int32_t>(i), a)};
          }
          continue;
        }
        const Room& r = w.rooms[roomNumber_];
        const Prop& bomb = r.props[kBombSlot];
        Key key{w.hero.x,
                w.hero.y,
                w.hero.lives,
                bomb.active ? bomb.x : std::int16_t{0},
                bomb.active ? bomb.y : std::int16_t{0},
                bomb.active ? bomb.frame.bytes() : Real6::Bytes{},
                aliveMask(r),
                bomb.active,
                r.props[kPickupSlot].active};
        if (!seen.insert(key).second) continue;
        order.push_back({score(layer + 1), progress(), static_cast<std::int32_t>(next.size())});
        next.push_back({r, w.hero, w.gameWon});
        nextLinks.push_back({static_cast<std::int32_t>(i), a});
      }
    }
    if (found) {
      if (found->first >= rootLives) return finish(std::move(found->second), tried);
      if (!fallback) {
        lastLayer = std::min(lastLayer, layer + 1 + static_cast<std::size_t>(options_.graceFrames));
      }
      if (!fallback || found->first > fallback->first) fallback = std::move(found);
    }
    // Ties go to the candidate made first, so that a plan is the same on every run.
    auto better = [](const Scored& a, const Scored& b) {
      return a.score != b.score ? a.score > b.score : a.index < b.index;
    };
    auto further = [](const Scored& a, const Scored& b) {
      if (a.progress != b.progress) return a.progress > b.progress;
      return a.score != b.score ? a.score > b.score : a.index < b.index;
    };
    std::size_t keep = std::min(order.size(), static_cast<std::size_t>(options_.beamWidth));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                      better);
    // A few places go to the candidates that came furthest, whatever they lost: in a room that
    // cannot be crossed for free the beam would otherwise fill up with heroes who wait.
    std::size_t pushing = std::min(order.size() - keep,
                                   static_cast<std::size_t>(std::max(1, options_.beamWidth / 4)));
    auto rest = order.begin() + static_cast<std::ptrdiff_t>(keep);
    std::partial_sort(rest, rest + static_cast<std::ptrdiff_t>(pushing), order.end(), further);
    keep += pushing;
    std::vector<Candidate> kept;
    std::vector<Link> keptLinks;
    kept.reserve(keep);
    keptLinks.reserve(keep);
    for (std::size_t k = 0; k < keep; ++k) {
      kept.push_back(std::move(next[static_cast<std::size_t>(order[k].index)]));
      keptLinks.push_back(nextLinks[static_cast<std::size_t>(order[k].index)]);
    }
    beam = std::move(kept);
    links.push_back(std::move(keptLinks));
  }
  if (fallback) return finish(std::move(fallback->second), tried);
  RoomPlan none;
  none.framesTried = tried;
  return none;
}

RoomPlan RoomSearch::finish(std::vector<Action> actions, std::int64_t tried) {
  RoomPlan plan;
  plan.framesTried = tried;
  sim_.world() = root_;
  for (Action a : actions) {
    sim_.step(a);
    plan.expected.push_back(expectedOf(sim_.world()));
  }
  plan.livesGained = sim_.world().hero.lives - root_.hero.lives;
  plan.actions = std::move(actions);
  return plan;
}

}  // namespace

Expected expectedOf(const World& w) {
  const Room& r = w.rooms[w.currentRoom];
  return {w.currentRoom, w.hero.x, w.hero.y, w.hero.lives, aliveMask(r), r.props[kBombSlot].active,
          w.gameWon};
}

RoomPlan planRoom(const World& root, const SearchOptions& options) {
  // The search holds a second game and a few candidate rooms: too much for the stack.
  auto search = std::make_unique<RoomSearch>(root, options);
  return search->run();
}

}  // namespace hux::plan
