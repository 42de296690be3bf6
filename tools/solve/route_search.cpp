#include "tools/solve/route_search.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "game/game.h"
#include "tools/solve/position_set.h"

namespace {

// The 15 x 15 ball is drawn from its centre less 7: the whole ball lies on the playfield while
// its centre keeps this far from every edge.
constexpr int32_t BALL_HALF = 7;
// Most of the way the search keeps to the moves of the straight keys, all multiples of this:
// the ball then stays on a grid, and a layer holds a sixteenth of the positions.
constexpr int32_t GRID = 4;
// Ticks before the first one that can reach the goal from which every move is tried.
constexpr int FINE_TICKS = 30;

struct Move {
    KeyMask held;
    int32_t dx;
    int32_t dy;
};

// The states of one layer that share everything but the ball's position.
struct World {
    GameState state;
    PositionSet positions;
};
using Layer = std::vector<World>;

// The tick of the goal: from which state of the layer before, with which move.
struct Arrival {
    std::size_t world;
    int32_t x;
    int32_t y;
    Move move;
};

bool OnScreen(const GameState& state) {
    return state.crashed == 0 && state.ball_x >= BALL_HALF &&
           state.ball_x < PLAYFIELD_WIDTH - BALL_HALF && state.ball_y >= BALL_HALF &&
           state.ball_y < PLAYFIELD_HEIGHT - BALL_HALF;
}

GameState Placed(const GameState& world, int32_t x, int32_t y) {
    GameState state = world;
    state.ball_x = x;
    state.ball_y = y;
    return state;
}

World& WorldOf(Layer& layer, const GameState& state) {
    const GameState rest = WithoutBall(state);
    for (World& world : layer)
        if (SameState(world.state, rest)) return world;
    layer.push_back({rest, PositionSet()});
    return layer.back();
}

// Every distinct move of the key sets, each by a set of fewest keys, found by ticking the real
// game once with each set.
std::vector<Move> ProbeMoves(GameStepper& stepper, const GameState& start) {
    std::vector<KeyMask> sets;
    for (KeyMask held = 0; held < KeyMask{1} << stepper.keys().size(); ++held)
        sets.push_back(held);
    std::stable_sort(sets.begin(), sets.end(),
                     [](KeyMask a, KeyMask b) { return std::popcount(a) < std::popcount(b); });
    std::vector<Move> moves;
    for (KeyMask held : sets) {
        stepper.Tick(start, held);
        const Move move{held, game.ball_x - start.ball_x, game.ball_y - start.ball_y};
        if (std::none_of(moves.begin(), moves.end(), [&](const Move& known) {
                return known.dx == move.dx && known.dy == move.dy;
            }))
            moves.push_back(move);
    }
    return moves;
}

// The goal test reads only the ball and scroll_offset, and the higher the ball the sooner it
// holds; so where a ball on the top row of the screen cannot reach the goal, none can, and no
// input scrolls faster than fast scroll from the first tick.
bool GoalWithinReach(const GameState& world) {
    for (int32_t x = BALL_HALF; x < PLAYFIELD_WIDTH - BALL_HALF; ++x) {
        game = Placed(world, x, BALL_HALF);
        game.goal_reached = 0;
        CheckBall();
        if (game.goal_reached == 1) return true;
    }
    return false;
}

class Search {
  public:
    Search(GameStepper& stepper, const GameState& start)
        : stepper_(stepper), moves_(ProbeMoves(stepper, start)) {
        for (const Move& move : moves_)
            if (move.dx % GRID == 0 && move.dy % GRID == 0) grid_moves_.push_back(move);
        layers_.emplace_back();
        WorldOf(layers_[0], start).positions.Add(start.ball_x, start.ball_y);
        positions_ = 1;
    }

    SearchResult Run(int max_ticks) {
        SearchResult result;
        result.moves = moves_.size();
        bool fine = false;
        while (static_cast<int>(layers_.size()) <= max_ticks) {
            Layer next = Expand(layers_.back(), fine ? moves_ : grid_moves_);
            if (found_) break;
            if (next.empty()) return Finish(result);
            layers_.push_back(std::move(next));
            if (result.lower_bound < 0 && GoalPossible(layers_.back())) {
                result.lower_bound = static_cast<int>(layers_.size()) - 1;
                // The goal needs a ball on no grid line in general: the last ticks before the
                // bound again, with every move.
                const int redo_from = std::max(0, result.lower_bound - FINE_TICKS);
                layers_.resize(static_cast<std::size_t>(redo_from) + 1);
                fine = true;
            }
        }
        if (!found_) return Finish(result);
        if (result.lower_bound < 0) result.lower_bound = static_cast<int>(layers_.size());
        result.found = true;
        result.route = Reconstruct();
        return Finish(result);
    }

  private:
    SearchResult& Finish(SearchResult& result) const {
        result.positions = positions_;
        result.misplaced = misplaced_;
        return result;
    }

    static bool GoalPossible(const Layer& layer) {
        return std::any_of(layer.begin(), layer.end(),
                           [](const World& world) { return GoalWithinReach(world.state); });
    }

    // One tick on from every position of the layer with every move; a position that several
    // moves lead to is ticked once, since what the tick does there depends only on the world.
    Layer Expand(const Layer& layer, const std::vector<Move>& moves) {
        Layer next;
        for (std::size_t w = 0; w < layer.size() && !found_; ++w) {
            PositionSet tried;
            layer[w].positions.ForEach([&](int32_t x, int32_t y) {
                for (std::size_t m = 0; m < moves.size() && !found_; ++m) {
                    const int32_t to_x = x + moves[m].dx;
                    const int32_t to_y = y + moves[m].dy;
                    if (!PositionSet::OnPlayfield(to_x, to_y) || tried.Has(to_x, to_y)) continue;
                    tried.Add(to_x, to_y);
                    stepper_.Tick(Placed(layer[w].state, x, y), moves[m].held);
                    if (!OnScreen(game)) continue;
                    // The key sets' moves were found at the start; they hold anywhere.
                    if (game.ball_x != to_x || game.ball_y != to_y) ++misplaced_;
                    const bool goal = game.goal_reached == 1;
                    stepper_.Paint();
                    if (!OnScreen(game)) continue;
                    if (goal) {
                        found_ = true;
                        goal_ = {w, x, y, moves[m]};
                        continue;
                    }
                    PositionSet& kept = WorldOf(next, game).positions;
                    if (kept.Has(game.ball_x, game.ball_y)) continue;
                    kept.Add(game.ball_x, game.ball_y);
                    ++positions_;
                }
            });
        }
        return next;
    }

    // The keys of every tick, from the goal back to the start: for each state, one of the
    // layer before that leads to it, through the move of the tick after where one does, so
    // that the held keys change as seldom as the search allows.
    std::vector<KeyMask> Reconstruct() {
        std::vector<KeyMask> route(layers_.size());
        Arrival at = goal_;
        route.back() = at.move.held;
        for (std::size_t t = layers_.size() - 1; t > 0; --t) {
            at = Before(layers_[t - 1], layers_[t][at.world].state, at);
            route[t - 1] = at.move.held;
        }
        return route;
    }

    Arrival Before(const Layer& before, const GameState& world, const Arrival& at) {
        Arrival found{};
        if (Leads(before, world, at, at.move, &found)) return found;
        for (const Move& move : moves_)
            if (move.held != at.move.held && Leads(before, world, at, move, &found)) return found;
        // Every kept state was reached from the layer before.
        return found;
    }

    // Whether a state of `before` goes to `at` in `world` with this move.
    bool Leads(const Layer& before, const GameState& world, const Arrival& at, const Move& move,
               Arrival* found) {
        const int32_t x = at.x - move.dx;
        const int32_t y = at.y - move.dy;
        if (!PositionSet::OnPlayfield(x, y)) return false;
        for (std::size_t w = 0; w < before.size(); ++w) {
            if (!before[w].positions.Has(x, y)) continue;
            stepper_.Tick(Placed(before[w].state, x, y), move.held);
            if (!OnScreen(game) || game.goal_reached == 1) continue;
            stepper_.Paint();
            if (OnScreen(game) && game.ball_x == at.x && game.ball_y == at.y &&
                SameState(WithoutBall(game), world)) {
                *found = {w, x, y, move};
                return true;
            }
        }
        return false;
    }

    GameStepper& stepper_;
    const std::vector<Move> moves_;
    std::vector<Move> grid_moves_;
    std::vector<Layer> layers_;
    long long positions_ = 0;
    long long misplaced_ = 0;
    bool found_ = false;
    Arrival goal_{};
};

}  // namespace

SearchResult SearchRoute(GameStepper& stepper, const GameState& start, int max_ticks) {
    return Search(stepper, start).Run(max_ticks);
}
