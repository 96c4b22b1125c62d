#include "course_check/planner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "cell_index.h"
#include "course_check/shooter_motion.h"

namespace course_check {

namespace {

constexpr int kNever = std::numeric_limits<int>::max();
constexpr int kMaxItems = 32;
constexpr float kBandHeight = 4;  // points of height the beam spreads its states over

enum Event : std::uint32_t { kNoEvent = 0, kPress = 1, kRelease = 2 };

struct Item {
  int piece;
  bool gold;
  int number;     // 1-based among the apples; 0 for a gold apple
  int lostFrame;  // the first frame whose update finds it in a check zone; kNever if none does
};

struct State {
  ShooterMotion motion;
  std::uint32_t shot = 0;  // items taken
  std::uint32_t presses = 0;
};

// Where a line of the search ended, to be traced back through the ticks' links.
struct Ending {
  int collected = -1;
  std::int64_t tick = 0;
  std::uint32_t parent = 0;
  Event event = kNoEvent;
  std::uint32_t shot = 0;
  std::uint32_t presses = 0;

  // More apples first; then, within one tick, fewer presses.
  bool worseThan(int got, std::int64_t t, std::uint32_t p) const {
    return got > collected || (got == collected && t == tick && p < presses);
  }
};

std::string point(ro::Vec2 p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return text;
}

std::string range(double a, double b, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

class Search {
 public:
  Search(std::span<const PlayField* const> looks, std::string_view name, const PlanOptions& options)
      : looks_(looks), field_(*looks.front()), name_(name), options_(options) {
    for (int piece : field_.apples()) addItem(piece, false);
    for (int piece : field_.goldApples()) addItem(piece, true);
    const PlayField::Shot probe = field_.shotAt(0);
    stripMinX_ = probe.bounds.minX;
    stripMaxX_ = probe.bounds.maxX;
    findFlightRange();
    findLosses();
    listPipesAlive();
    listCandidates();
  }

  Plan run();

 private:
  struct ShotOutcome {
    bool onPipe = false;
    int struck = 0;
    int item = -1;  // the last one struck
  };
  struct Reach {
    bool underAim = false;  // some shot takes it
    bool inReach = false;   // some shot the robot can fire takes it
    bool clear = false;     // some such shot takes it without touching a pipe
    std::set<int> blockers;
    int firstFrame = kNever, lastFrame = -1;
    float low = 0, high = 0;
  };

  void addItem(int piece, bool gold) {
    const int number = gold ? 0 : static_cast<int>(items_.size()) + 1;
    items_.push_back({piece, gold, number, kNever});
  }
  void findFlightRange();
  void findLosses();
  void listPipesAlive();
  void listCandidates();
  bool underStrip(const ro::Rect& b) const { return !(b.maxX < stripMinX_ || b.minX > stripMaxX_); }
  ShotOutcome shoot(int frame, float y) const;
  Reach reach(int item) const;
  // "apple 2 of level 5 at (x, y) cannot be reached: why", or without the why when the course
  // alone does not say.
  std::string describe(int item, const Reach& r) const;
  std::string searchMiss(const Reach& r) const;
  std::uint64_t cellOf(const State& s) const;
  void keepBest(std::vector<State>& states, std::vector<std::uint32_t>& links,
                std::vector<std::uint64_t>& cells) const;
  Schedule trace(const Ending& end) const;

  std::span<const PlayField* const> looks_;
  const PlayField& field_;
  std::string name_;
  PlanOptions options_;
  std::vector<Item> items_;
  std::uint32_t applesToKeep_ = 0;  // apples that would cost the run if left
  float stripMinX_ = 0, stripMaxX_ = 0;
  float lowest_ = 0, highest_ = 0;                            // heights the robot can be at
  std::vector<std::vector<std::uint64_t>> pipesAlive_;        // [look][frame]
  std::vector<std::vector<std::vector<int>>> pipesUnderAim_;  // [look][frame]
  std::vector<std::vector<int>> itemsUnderAim_;               // [frame]
  std::vector<std::vector<std::uint32_t>> links_;             // [tick - prompt tick][state]
};

// The robot overshoots an edge most when it has flown all the way from rest at the other; how
// far depends on where it started, so try every start.
void Search::findFlightRange() {
  highest_ = 480.2f;
  lowest_ = -0.2f;
  for (float start = 0; start < 480; start += 1.0f / 16) {
    ShooterMotion up;
    up.touchState = game::kTouchHeld;
    up.flight.y = start;
    while (up.flight.y < 480) up.frame();
    highest_ = std::max(highest_, up.flight.y);
    ShooterMotion down;
    down.touchState = game::kTouchReleased;
    down.flight.y = 480 - start;
    while (down.flight.y > 0) down.frame();
    lowest_ = std::min(lowest_, down.flight.y);
  }
}

void Search::findLosses() {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    for (int f = 1; f < field_.frameCount(); ++f) {
      if (field_.touchesAZone(item.piece, f)) {
        item.lostFrame = f;
        break;
      }
    }
    if (!item.gold && item.lostFrame != kNever) applesToKeep_ |= 1u << i;
  }
}

// Pipe pieces leave at the left zone one per list per frame, whatever the player does, so which
// are still there is a matter of the frame alone.
void Search::listPipesAlive() {
  for (const PlayField* look : looks_) {
    std::vector<std::uint64_t> alive(static_cast<std::size_t>(look->frameCount()));
    std::uint64_t mask = 0;
    for (int p : look->heads()) mask |= std::uint64_t{1} << p;
    for (int p : look->bodies()) mask |= std::uint64_t{1} << p;
    alive[0] = mask;
    for (int f = 1; f < look->frameCount(); ++f) {
      for (const auto* list : {&look->heads(), &look->bodies()}) {
        int candidate = -1;
        for (int p : *list) {
          if ((mask >> p & 1) && look->touchesLeftZone(p, f)) candidate = p;
        }
        if (candidate >= 0) mask &= ~(std::uint64_t{1} << candidate);
      }
      alive[static_cast<std::size_t>(f)] = mask;
    }
    pipesAlive_.push_back(std::move(alive));
  }
}

void Search::listCandidates() {
  itemsUnderAim_.resize(static_cast<std::size_t>(field_.frameCount()));
  for (int f = 0; f < field_.frameCount(); ++f) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (underStrip(field_.boxBounds(items_[i].piece, f))) {
        itemsUnderAim_[static_cast<std::size_t>(f)].push_back(static_cast<int>(i));
      }
    }
  }
  for (std::size_t l = 0; l < looks_.size(); ++l) {
    const PlayField& look = *looks_[l];
    std::vector<std::vector<int>> perFrame(static_cast<std::size_t>(look.frameCount()));
    for (int f = 0; f < look.frameCount(); ++f) {
      for (const auto* list : {&look.heads(), &look.bodies()}) {
        for (int p : *list) {
          if (underStrip(look.boxBounds(p, f))) perFrame[static_cast<std::size_t>(f)].push_back(p);
        }
      }
    }
    pipesUnderAim_.push_back(std::move(perFrame));
  }
}

Search::ShotOutcome Search::shoot(int frame, float y) const {
  ShotOutcome out;
  const PlayField::Shot shot = field_.shotAt(y);
  for (std::size_t l = 0; l < looks_.size() && !out.onPipe; ++l) {
    if (frame >= looks_[l]->frameCount()) continue;
    const std::uint64_t alive = pipesAlive_[l][static_cast<std::size_t>(frame)];
    for (int p : pipesUnderAim_[l][static_cast<std::size_t>(frame)]) {
      if ((alive >> p & 1) && looks_[l]->hits(shot, p, frame)) {
        out.onPipe = true;
        break;
      }
    }
  }
  if (frame < field_.frameCount()) {
    for (int i : itemsUnderAim_[static_cast<std::size_t>(frame)]) {
      if (field_.hits(shot, items_[static_cast<std::size_t>(i)].piece, frame)) {
        ++out.struck;
        out.item = i;
      }
    }
  }
  return out;
}

// Every height a shot could have in every frame the item is still in play: which take it, and
// which of those stay clear of the pipes.
Search::Reach Search::reach(int index) const {
  const Item& item = items_[static_cast<std::size_t>(index)];
  Reach r;
  const int last = std::min(item.lostFrame, field_.frameCount());
  for (int f = 0; f < last; ++f) {
    const ro::Rect& b = field_.boxBounds(item.piece, f);
    if (!underStrip(b)) continue;
    for (double y = std::floor(b.minY) - 1; y <= std::ceil(b.maxY) + 1; y += 1.0 / 32) {
      const auto fy = static_cast<float>(y);
      const PlayField::Shot shot = field_.shotAt(fy);
      if (!field_.hits(shot, item.piece, f)) continue;
      r.underAim = true;
      if (fy < lowest_ || fy > highest_) continue;
      r.inReach = true;
      bool blocked = false;
      for (std::size_t l = 0; l < looks_.size(); ++l) {
        const std::uint64_t alive = pipesAlive_[l][static_cast<std::size_t>(f)];
        for (int p : pipesUnderAim_[l][static_cast<std::size_t>(f)]) {
          if ((alive >> p & 1) && looks_[l]->hits(shot, p, f)) {
            blocked = true;
            r.blockers.insert(p);
          }
        }
      }
      if (blocked) continue;
      if (!r.clear) r.low = r.high = fy;
      r.clear = true;
      r.firstFrame = std::min(r.firstFrame, f);
      r.lastFrame = std::max(r.lastFrame, f);
      r.low = std::min(r.low, fy);
      r.high = std::max(r.high, fy);
    }
  }
  return r;
}

std::string Search::describe(int index, const Reach& r) const {
  const Item& item = items_[static_cast<std::size_t>(index)];
  const Piece& piece = field_.pieces()[static_cast<std::size_t>(item.piece)];
  std::string who = item.gold ? "the gold apple" : "apple " + std::to_string(item.number);
  who += " of " + name_ + " at " + point(piece.start) + " cannot be reached: ";

  if (!r.underAim) {
    return who + (item.lostFrame == kNever
                      ? "it never comes under the aim point"
                      : "it reaches a check zone before it comes under the aim point");
  }
  if (!r.inReach) {
    return who + "it is under the aim point only at heights the robot never reaches (it flies " +
           range(lowest_, highest_, "between %.1f and %.1f") + ")";
  }
  if (!r.clear) {
    std::string inside;
    for (int p : r.blockers) {
      const Piece& pipe = field_.pieces()[static_cast<std::size_t>(p)];
      if (!inside.empty()) inside += " or ";
      inside += pipe.kind == PieceKind::Head ? "the head" : "the body";
      inside += " of entry " + std::to_string(pipe.entry + 1);
    }
    return who + "it is under the aim point only while the aim point is inside " + inside;
  }
  return who.substr(0, who.size() - 2);  // the caller says why
}

std::string Search::searchMiss(const Reach& r) const {
  return "as no schedule found shoots it on its own after the apples before it without a press "
         "over a pipe (it is under the aim point clear of pipes in frames " +
         range(r.firstFrame, r.lastFrame, "%.0f to %.0f") + " of the scroll, at heights " +
         range(r.low, r.high, "%.1f to %.1f") + ")";
}

std::uint64_t Search::cellOf(const State& s) const {
  const ShooterMotion& m = s.motion;
  const float speed = m.touchState == game::kTouchHeld ? m.flight.riseSpeed : m.flight.fallSpeed;
  const auto speedCell = static_cast<std::uint64_t>(std::clamp(std::lround(speed * 5), 0L, 255L));
  const auto heightCell = static_cast<std::uint64_t>(
      std::clamp(std::lround(std::floor((m.flight.y + 2000) * 2)), 0L, 8191L));
  return std::uint64_t{s.shot} << 32 | std::uint64_t{m.touchState == game::kTouchHeld} << 31 |
         speedCell << 13 | heightCell;
}

// The states that have shot the most apples go first. Among equals the choice goes round the
// bands of height in turn, so that every height stays within reach (left to chance, the beam
// drifts to where most cells are, against the top edge); within a band, fewer presses first,
// then a hash of the cell. Each rule is a field of one 64-bit word, so sorting stays cheap.
void Search::keepBest(std::vector<State>& states, std::vector<std::uint32_t>& links,
                      std::vector<std::uint64_t>& cells) const {
  const auto width = static_cast<std::size_t>(options_.beamWidth);
  if (states.size() <= width) return;
  constexpr int kIndexBits = 20, kHashBits = 10, kPressBits = 10, kBandBits = 12;
  auto field = [](std::uint64_t value, int bits) {
    return std::min<std::uint64_t>(value, (std::uint64_t{1} << bits) - 1);
  };
  auto mix = [](std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
  };
  // collected (inverted) | band | presses | hash | index
  std::vector<std::uint64_t> ranks(states.size());
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    const State& s = states[i];
    const auto band = static_cast<std::uint64_t>(
                          std::max(0.0f, std::floor((s.motion.flight.y + 1000) / kBandHeight))) *
                          2 +
                      (s.motion.touchState == game::kTouchHeld ? 1 : 0);
    const std::uint64_t missing = static_cast<std::uint64_t>(kMaxItems - std::popcount(s.shot));
    ranks[i] = missing << (kIndexBits + kHashBits + kPressBits + kBandBits) |
               field(band, kBandBits) << (kIndexBits + kHashBits + kPressBits) |
               field(s.presses, kPressBits) << (kIndexBits + kHashBits) |
               (mix(cells[i]) >> (64 - kHashBits)) << kIndexBits | i;
  }
  std::sort(ranks.begin(), ranks.end());
  // Now the turn within the band takes the band's place: first of every band, then second ...
  const int bandShift = kIndexBits + kHashBits + kPressBits;
  const std::uint64_t bandMask = ((std::uint64_t{1} << kBandBits) - 1) << bandShift;
  std::uint64_t group = ~std::uint64_t{0};
  std::uint64_t turn = 0;
  for (std::uint64_t& r : ranks) {
    const std::uint64_t g = r >> bandShift;
    turn = g == group ? turn + 1 : 0;
    group = g;
    r = (r & ~bandMask) | field(turn, kBandBits) << bandShift;
  }
  std::nth_element(ranks.begin(), ranks.begin() + static_cast<std::ptrdiff_t>(width), ranks.end());
  ranks.resize(width);
  const std::uint64_t indexMask = (std::uint64_t{1} << kIndexBits) - 1;
  for (std::uint64_t& r : ranks) r &= indexMask;
  std::sort(ranks.begin(), ranks.end());
  std::vector<State> keptStates;
  std::vector<std::uint32_t> keptLinks;
  std::vector<std::uint64_t> keptCells;
  keptStates.reserve(width);
  keptLinks.reserve(width);
  keptCells.reserve(width);
  for (std::uint64_t r : ranks) {
    keptStates.push_back(states[r]);
    keptLinks.push_back(links[r]);
    keptCells.push_back(cells[r]);
  }
  states.swap(keptStates);
  links.swap(keptLinks);
  cells.swap(keptCells);
}

Schedule Search::trace(const Ending& end) const {
  std::vector<TouchAt> backwards;
  if (end.event != kNoEvent) backwards.push_back({end.tick, end.event == kPress});
  std::uint32_t index = end.parent;
  for (std::int64_t t = end.tick - 1; t >= options_.promptTick; --t) {
    const std::uint32_t link = links_[static_cast<std::size_t>(t - options_.promptTick)][index];
    if ((link & 3) != kNoEvent) backwards.push_back({t, (link & 3) == kPress});
    index = link >> 2;
  }
  Schedule schedule;
  schedule.touches.assign(backwards.rbegin(), backwards.rend());
  if (!schedule.touches.empty() && schedule.touches.back().down) {
    schedule.touches.push_back({schedule.touches.back().tick + 1, false});
  }
  return schedule;
}

Plan Search::run() {
  Plan plan;
  plan.apples = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const Item& i) { return !i.gold; }));
  if (items_.size() > static_cast<std::size_t>(kMaxItems)) {
    plan.problems.push_back(name_ + " carries more apples than the checker handles");
    return plan;
  }
  if (field_.goldApples().empty()) plan.problems.push_back(name_ + " has no gold apple");

  const std::int64_t prompt = options_.promptTick;
  int lastFrame = field_.frameCount() - 1;
  if (!field_.goldApples().empty()) {
    const int goldLost = items_.back().lostFrame;
    if (goldLost != kNever) lastFrame = std::min(lastFrame, goldLost);
  }
  const std::int64_t lastTick = prompt + 2 + lastFrame;

  Ending bestGoal, bestLine;
  std::vector<State> now{State{}};
  std::vector<State> next;
  std::vector<std::uint32_t> nextLinks;
  std::vector<std::uint64_t> nextCells;
  CellIndex cellIndex;
  links_.clear();

  for (std::int64_t t = prompt; t <= lastTick && !now.empty(); ++t) {
    next.clear();
    nextLinks.clear();
    nextCells.clear();
    cellIndex.reset(now.size() * 2);
    // A shot in tick t sees the course the update of tick t - 1 left: the course is built by
    // the timers of the tick after the prompt, and each later update moves it one frame.
    const std::int64_t shotFrame = t - prompt - 2;
    const std::int64_t lossFrame = t - prompt - 1;
    std::uint32_t mustHave = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i].gold && lossFrame >= 1 && items_[i].lostFrame <= lossFrame) {
        mustHave |= 1u << i;
      }
    }

    for (std::uint32_t from = 0; from < now.size(); ++from) {
      const State& s = now[from];
      Event events[2];
      int count = 0;
      if (t == prompt) {
        events[count++] = kPress;  // the prompt tap starts the course
      } else {
        events[count++] = kNoEvent;
        events[count++] = s.motion.touchState == game::kTouchHeld ? kRelease : kPress;
      }
      for (int e = 0; e < count; ++e) {
        State c = s;
        const Event event = events[e];
        if (event == kPress) {
          c.motion.touchState = game::kTouchHeld;
          ++c.presses;
          if (shotFrame >= 0) {
            const ShotOutcome out = shoot(static_cast<int>(shotFrame), s.motion.flight.y);
            if (out.onPipe || out.struck > 1) continue;
            if (out.struck == 1) {
              const Item& item = items_[static_cast<std::size_t>(out.item)];
              if (item.gold) {
                if ((applesToKeep_ & ~c.shot) != 0) continue;
                const int got = std::popcount(c.shot);
                if (bestGoal.worseThan(got, t, c.presses)) {
                  bestGoal = {got, t, from, kPress, c.shot, c.presses};
                }
                continue;
              }
              c.shot |= 1u << out.item;
            }
          }
        } else if (event == kRelease) {
          c.motion.touchState = game::kTouchReleased;
        }
        c.motion.frame();

        const int got = std::popcount(c.shot);
        if (got > bestLine.collected) bestLine = {got, t, from, event, c.shot, c.presses};
        if ((mustHave & ~c.shot) != 0) continue;  // an apple reached a zone: the run is over

        const std::uint64_t cell = cellOf(c);
        const std::uint32_t link = from << 2 | event;
        const auto [at, fresh] = cellIndex.findOrAdd(cell, static_cast<std::uint32_t>(next.size()));
        if (fresh) {
          next.push_back(c);
          nextLinks.push_back(link);
          nextCells.push_back(cell);
        } else if (c.presses < next[at].presses) {
          next[at] = c;
          nextLinks[at] = link;
        }
      }
    }
    // Any schedule that clears with every apple will do, and the first found clears soonest.
    if (bestGoal.collected == plan.apples && bestGoal.tick == t) break;
    keepBest(next, nextLinks, nextCells);
    links_.push_back(nextLinks);
    now.swap(next);
  }

  const bool cleared = bestGoal.collected >= 0;
  plan.schedule = trace(cleared ? bestGoal : bestLine);
  plan.collected = std::max(0, cleared ? bestGoal.collected : bestLine.collected);
  if (cleared) plan.goldTick = bestGoal.tick;

  // Name every apple the best schedule leaves, and why. Past the first one the search could
  // not get, the others may only follow from it; those that no shot can take stand on their own.
  const std::uint32_t taken = cleared ? bestGoal.shot : bestLine.shot;
  std::vector<int> arrival(items_.size());
  for (std::size_t i = 0; i < arrival.size(); ++i) arrival[i] = static_cast<int>(i);
  std::stable_sort(arrival.begin(), arrival.end(), [&](int a, int b) {
    return items_[static_cast<std::size_t>(a)].lostFrame <
           items_[static_cast<std::size_t>(b)].lostFrame;
  });
  const Item* runEnder = nullptr;  // the first apple left that costs the run
  for (int i : arrival) {
    const Item& item = items_[static_cast<std::size_t>(i)];
    if ((taken >> i & 1) || (item.gold && cleared)) continue;
    const Reach r = reach(i);
    if (!r.clear) {
      plan.problems.push_back(describe(i, r));
    } else if (runEnder) {
      plan.problems.push_back(describe(i, r) + ", as the run ends before it comes, when " +
                              (runEnder->gold ? std::string("the gold apple")
                                              : "apple " + std::to_string(runEnder->number)) +
                              " reaches a check zone");
    } else {
      plan.problems.push_back(describe(i, r) + ", " + searchMiss(r));
    }
    if (!runEnder && item.lostFrame != kNever) runEnder = &item;
  }
  return plan;
}

}  // namespace

Plan planCourse(std::span<const PlayField* const> looks, std::string_view name,
                const PlanOptions& options) {
  return Search(looks, name, options).run();
}

}  // namespace course_check
