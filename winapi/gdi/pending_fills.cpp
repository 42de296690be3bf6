#include "winapi/gdi/pending_fills.h"

#include <algorithm>
#include <initializer_list>
#ifdef VELKOR2_CHECK_KEPT_FILLS
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winapi/gdi/surface_size.h"
#endif

#include "winapi/gdi/kept_copies.h"
#include "winapi/gdi/row_operations.h"
#include "winapi/gdi/traded_buffers.h"

namespace {

// Enough for the floor's 140 tiles and the tiles drawn over them; a fuller list is made and
// started again.
constexpr int CAPACITY = 256;

struct Span {
    int left, top, right, bottom;
};

struct SpanList {
    int count = 0;
    Span spans[CAPACITY];
};

struct PendingFills {
    std::uint32_t* surface = nullptr;
    int surface_width = 0;
    std::uint32_t rgb = 0;
    SpanList fills;
    SpanList covers;  // written by opaque copies since the fills were added
};

PendingFills pending;

// How far back a new rectangle looks for one it extends: far enough for a row of tiles drawn
// among the other rows' tiles, column after column.
constexpr int MERGE_REACH = 12;

// Rectangles of a list are made in any order, so one that extends another by a whole side
// joins it (and what they make may join a third), which keeps the lists, and the work of
// making them, short.
void Add(SpanList& list, Span span) {
    for (;;) {
        // Every test of a rectangle at once, so that the scan branches once a rectangle and
        // that branch is nearly always the same.
        int found = -1;
        bool inside = false;
        for (int i = list.count - 1; i >= 0 && i >= list.count - MERGE_REACH; --i) {
            const Span other = list.spans[i];
            inside = (other.left <= span.left) & (other.top <= span.top) &
                     (other.right >= span.right) & (other.bottom >= span.bottom);
            const bool rows = (other.top == span.top) & (other.bottom == span.bottom) &
                              ((other.right == span.left) | (other.left == span.right));
            const bool columns = (other.left == span.left) & (other.right == span.right) &
                                 ((other.bottom == span.top) | (other.top == span.bottom));
            if (inside | rows | columns) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            list.spans[list.count++] = span;
            return;
        }
        if (inside) return;
        const Span other = list.spans[found];
        list.spans[found] = list.spans[--list.count];
        span = Span{std::min(other.left, span.left), std::min(other.top, span.top),
                    std::max(other.right, span.right), std::max(other.bottom, span.bottom)};
    }
}

bool SameSpan(const Span& a, const Span& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameSpans(const SpanList& a, const SpanList& b) {
    return a.count == b.count && std::equal(a.spans, a.spans + a.count, b.spans, SameSpan);
}

void CopySpans(SpanList& to, const SpanList& from) {
    to.count = from.count;
    std::copy_n(from.spans, from.count, to.spans);
}

// The floor's tiles come as the same rectangles in the same order every frame: a list that
// repeats the last one's is only compared as it comes, not merged again, and takes the list
// those made.
struct FillLog {
    // The waiting list's rectangles as added, or the last list's: fewer than a list holds, so
    // that merging them again never fills one up.
    Span added[CAPACITY - 1];
    int count = 0;
    bool overflowed = false;  // not all were kept
    bool made_known = false;  // made is what added merged into
    SpanList made;
    // Of the waiting list, how many rectangles repeat added and are not in pending.fills yet;
    // -1 while the list is merged as it comes.
    int repeated = -1;
};

FillLog fill_log;

bool FillsWait() {
    return pending.fills.count > 0 || fill_log.repeated > 0;
}

// Puts the rectangles repeated so far into pending.fills, which is merged as it comes from then.
void MergeRepeated() {
    FillLog& log = fill_log;
    if (log.repeated < 0) return;
    if (log.repeated == log.count) {
        CopySpans(pending.fills, log.made);
    } else {
        pending.fills.count = 0;
        for (int i = 0; i < log.repeated; ++i)
            Add(pending.fills, log.added[i]);
        log.count = log.repeated;
        log.made_known = false;
    }
    log.repeated = -1;
}

// Function objects rather than functions, so that the sorts inline the comparison (the
// browser build otherwise calls through a pointer for each one).
struct ByTop {
    bool operator()(const Span& a, const Span& b) const { return a.top < b.top; }
};

struct ByLeft {
    bool operator()(const Span& a, const Span& b) const { return a.left < b.left; }
};

// The lists a frame makes hold a few spans: insertion is quicker for those, and far less code
// for the browser build to compile as it warms up. A long list goes to std::sort.
constexpr int SHORT_SORT = 16;

template <typename Less>
void SortSpans(Span* first, Span* last, Less less) {
    if (last - first > SHORT_SORT) {
        std::sort(first, last, less);
        return;
    }
    for (Span* i = first + 1; i < last; ++i) {
        const Span span = *i;
        Span* j = i;
        for (; j > first && less(span, j[-1]); --j)
            *j = j[-1];
        *j = span;
    }
}

// The spans of a list sorted by top that cover the band starting at row top: those that begin
// there join, those that ended leave. active holds as many spans as a list.
class ActiveSpans {
  public:
    ActiveSpans(SpanList& list, Span* active) : list_(list), active_(active) {
        SortSpans(list.spans, list.spans + list.count, ByTop{});
    }
    // Their union in the band, left to right, into out; returns how many.
    int Union(int top, Span* out) {
        int kept = 0;
        for (int i = 0; i < count_; ++i)
            if (active_[i].bottom > top) active_[kept++] = active_[i];
        count_ = kept;
        for (; next_ < list_.count && list_.spans[next_].top <= top; ++next_)
            active_[count_++] = list_.spans[next_];
        std::copy(active_, active_ + count_, out);
        SortSpans(out, out + count_, ByLeft{});
        int merged = 0;
        for (int i = 0; i < count_; ++i) {
            if (merged > 0 && out[i].left <= out[merged - 1].right)
                out[merged - 1].right = std::max(out[merged - 1].right, out[i].right);
            else
                out[merged++] = out[i];
        }
        return merged;
    }

  private:
    SpanList& list_;
    Span* active_;
    int next_ = 0;
    int count_ = 0;
};

// What of the fills no cover takes, left to right, into out; returns how many pieces.
int Uncovered(const Span* fills, int fill_count, const Span* covers, int cover_count, Span* out) {
    int pieces = 0;
    int c = 0;
    for (int f = 0; f < fill_count; ++f) {
        int x = fills[f].left;
        while (c < cover_count && covers[c].right <= x)
            ++c;
        for (int k = c; k < cover_count && covers[k].left < fills[f].right; ++k) {
            if (covers[k].left > x) out[pieces++] = Span{x, 0, covers[k].left, 0};
            x = std::max(x, covers[k].right);
        }
        if (x < fills[f].right) out[pieces++] = Span{x, 0, fills[f].right, 0};
    }
    return pieces;
}

// The rows where a rectangle of the lists starts or ends, in order, into edges; returns how many.
int Edges(std::initializer_list<const SpanList*> lists, int* edges) {
    int count = 0;
    for (const SpanList* list : lists)
        for (int i = 0; i < list->count; ++i) {
            edges[count++] = list->spans[i].top;
            edges[count++] = list->spans[i].bottom;
        }
    std::sort(edges, edges + count);
    return static_cast<int>(std::unique(edges, edges + count) - edges);
}

// What the last making left on a surface: its fills less its covers hold that colour, except
// where anything has been written since. The floor of the frame before last is mostly the
// floor of this one, so only what differs is filled again. Two are kept: the back buffer's and
// the buffer it trades places with.
struct Standing {
    const std::uint32_t* surface = nullptr;
    int surface_width = 0;
    std::uint32_t rgb = 0;
    SpanList fills;
    SpanList spoiled;  // that making's covers and every write since
    KeptCopies copies;
};

constexpr int STANDING_SURFACES = 2;
Standing standing[STANDING_SURFACES];
int next_standing = 0;

// Also finds an unused one, for nullptr.
Standing* StandingOf(const std::uint32_t* surface) {
    for (Standing& known : standing)
        if (known.surface == surface) return &known;
    return nullptr;
}

// The standing of the surface being made, or an empty one in its place.
Standing& StandingToMake() {
    Standing* known = StandingOf(pending.surface);
    if (known == nullptr) known = StandingOf(nullptr);
    if (known == nullptr) {
        known = &standing[next_standing];
        next_standing = (next_standing + 1) % STANDING_SURFACES;
    }
    const bool same_surface =
        known->surface == pending.surface && known->surface_width == pending.surface_width;
    if (!same_surface) known->copies.Clear();
    if (!same_surface || known->rgb != pending.rgb) {
        known->fills.count = 0;
        known->spoiled.count = 0;
    }
    return *known;
}

// Kept off the stack, which is small in the browser build.
struct Scratch {
    int edges[8 * CAPACITY];
    Span active[4][CAPACITY];
    Span fill_union[CAPACITY], cover_union[CAPACITY], old_fill_union[CAPACITY],
        spoiled_union[CAPACITY];
    Span still[2 * CAPACITY], left_alone[3 * CAPACITY], pieces[4 * CAPACITY];
};

Scratch scratch;

#ifdef VELKOR2_CHECK_KEPT_FILLS
// A write to a surface that is not told (SurfaceWritten) leaves what it wrote where a kept
// fill is taken to hold its colour: an old floor on the screen. Everything the fills of a band
// claim must hold their colour once they are made; the first pixel that does not stops the
// program.
void CheckBandMade(int top, int bottom, const Span* fills, int fill_count, const Span* covers,
                   int cover_count) {
    static std::uint32_t colour_row[MAX_SURFACE_SIDE];
    if (colour_row[0] != pending.rgb)
        std::fill(colour_row, colour_row + MAX_SURFACE_SIDE, pending.rgb);
    static Span claimed[2 * CAPACITY];
    const int count = Uncovered(fills, fill_count, covers, cover_count, claimed);
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* row =
            pending.surface + static_cast<std::size_t>(y) * pending.surface_width;
        for (int i = 0; i < count; ++i) {
            const int left = claimed[i].left, width = claimed[i].right - left;
            if (std::memcmp(row + left, colour_row, width * sizeof *row) == 0) continue;
            const int x = static_cast<int>(
                std::find_if(row + left, row + left + width,
                             [](std::uint32_t rgb) { return rgb != pending.rgb; }) -
                row);
            std::fprintf(stderr,
                         "gdi: the fill at %d,%d holds %06X, not %06X: something wrote that "
                         "surface without telling the kept fills\n",
                         x, y, static_cast<unsigned>(row[x]), static_cast<unsigned>(pending.rgb));
            std::abort();
        }
    }
}
#endif

#ifdef VELKOR2_CHECK_KEPT_FILLS
// A copy not made again must find its pixels where it would have written them.
void CheckCopyStands(const Standing& known, int x, int y, int width, int height,
                     const std::uint32_t* source, int source_stride, int source_x, int source_y) {
    for (int row = 0; row < height; ++row) {
        const std::uint32_t* to =
            known.surface + static_cast<std::size_t>(y + row) * known.surface_width + x;
        const std::uint32_t* from =
            source + static_cast<std::size_t>(source_y + row) * source_stride + source_x;
        if (std::memcmp(to, from, width * sizeof *to) == 0) continue;
        const int column = static_cast<int>(std::mismatch(to, to + width, from).first - to);
        std::fprintf(stderr,
                     "gdi: the copy kept at %d,%d holds %06X, not %06X: something wrote that "
                     "surface without telling the kept copies\n",
                     x + column, y + row, static_cast<unsigned>(to[column]),
                     static_cast<unsigned>(from[column]));
        std::abort();
    }
}
#endif

// Between two rows where a rectangle starts or ends the same rectangles cover every row, so
// what to fill in a row is worked out once and filled down the band: what the fills take, less
// what covers take and what still holds the colour.
void MakeAll() {
    BeforeFillsMade(pending.surface);
    MergeRepeated();
    Standing& known = StandingToMake();
    Scratch& s = scratch;
    // The same fills as those that stand: what still holds their colour is theirs less what
    // was spoiled, without working out their union twice.
    const bool same_fills = SameSpans(known.fills, pending.fills);
    const int edge_count =
        same_fills
            ? Edges({&pending.fills, &pending.covers, &known.spoiled}, s.edges)
            : Edges({&pending.fills, &pending.covers, &known.fills, &known.spoiled}, s.edges);
    ActiveSpans fills(pending.fills, s.active[0]), covers(pending.covers, s.active[1]),
        old_fills(known.fills, s.active[2]), spoiled(known.spoiled, s.active[3]);
    for (int e = 0; e + 1 < edge_count; ++e) {
        const int top = s.edges[e], bottom = s.edges[e + 1];
        const int fill_count = fills.Union(top, s.fill_union);
        const int cover_count = covers.Union(top, s.cover_union);
        const Span* old_fill_union = same_fills ? s.fill_union : s.old_fill_union;
        const int old_fill_count = same_fills ? fill_count : old_fills.Union(top, s.old_fill_union);
        const int still_count = Uncovered(old_fill_union, old_fill_count, s.spoiled_union,
                                          spoiled.Union(top, s.spoiled_union), s.still);
        std::merge(s.cover_union, s.cover_union + cover_count, s.still, s.still + still_count,
                   s.left_alone, ByLeft{});
        const int piece_count =
            Uncovered(s.fill_union, fill_count, s.left_alone, cover_count + still_count, s.pieces);
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row =
                pending.surface + static_cast<std::size_t>(y) * pending.surface_width;
            for (int i = 0; i < piece_count; ++i)
                FillRow(row + s.pieces[i].left, pending.rgb, s.pieces[i].right - s.pieces[i].left);
        }
#ifdef VELKOR2_CHECK_KEPT_FILLS
        CheckBandMade(top, bottom, s.fill_union, fill_count, s.cover_union, cover_count);
#endif
    }
    known.surface = pending.surface;
    known.surface_width = pending.surface_width;
    known.rgb = pending.rgb;
    CopySpans(known.fills, pending.fills);
    CopySpans(known.spoiled, pending.covers);
    known.copies.ListMade();
    CopySpans(fill_log.made, pending.fills);
    fill_log.made_known = true;
    pending.fills.count = 0;
    pending.covers.count = 0;
    pending.surface = nullptr;
}

}  // namespace

void AddPendingFill(std::uint32_t* surface, int surface_width, int x, int y, int width, int height,
                    std::uint32_t rgb) {
    // A fill after a cover must win over that copy, which the order of making would not keep.
    if (FillsWait() && (pending.surface != surface || pending.rgb != rgb ||
                        pending.fills.count == CAPACITY || pending.covers.count > 0))
        MakeAll();
    FillLog& log = fill_log;
    if (!FillsWait()) {
        Standing* known = StandingOf(surface);
        if (known != nullptr) known->copies.StartList();
        log.repeated = log.made_known && !log.overflowed ? 0 : -1;
        if (log.repeated < 0) {
            log.count = 0;
            log.overflowed = false;
        }
    }
    pending.surface = surface;
    pending.surface_width = surface_width;
    pending.rgb = rgb;
    const Span span{x, y, x + width, y + height};
    if (log.repeated >= 0) {
        if (log.repeated < log.count && SameSpan(span, log.added[log.repeated])) {
            ++log.repeated;
            return;
        }
        MergeRepeated();
    }
    if (log.count < CAPACITY - 1)
        log.added[log.count++] = span;
    else
        log.overflowed = true;
    log.made_known = false;
    Add(pending.fills, span);
}

bool CoverPendingFills(const std::uint32_t* surface, int x, int y, int width, int height) {
    if (!FillsWait() || pending.surface != surface) return false;
    if (pending.covers.count == CAPACITY) {
        MakeAll();
        return false;
    }
    Add(pending.covers, Span{x, y, x + width, y + height});
    return true;
}

void SurfaceWritten(const std::uint32_t* surface, int x, int y, int width, int height) {
    Standing* known = StandingOf(surface);
    if (known == nullptr || width <= 0 || height <= 0) return;
    if (known->spoiled.count == CAPACITY) {
        known->surface = nullptr;
        return;
    }
    Add(known->spoiled, Span{x, y, x + width, y + height});
    known->copies.Written(x, y, x + width, y + height);
}

void ForgetSurface(const std::uint32_t* surface) {
    Standing* known = StandingOf(surface);
    if (known != nullptr) known->surface = nullptr;
    for (Standing& other : standing)
        other.copies.ForgetSource(surface);
}

bool CopyStands(const std::uint32_t* surface, int x, int y, int width, int height,
                const std::uint32_t* source, int source_stride, int source_x, int source_y) {
    Standing* known = StandingOf(surface);
    if (known == nullptr) return false;
    const bool stands = known->copies.Stands(x, y, width, height, source, source_x, source_y);
#ifdef VELKOR2_CHECK_KEPT_FILLS
    if (stands)
        CheckCopyStands(*known, x, y, width, height, source, source_stride, source_x, source_y);
#else
    (void)source_stride;
#endif
    return stands;
}

void MakePendingFills(const std::uint32_t* surface) {
    if (FillsWait() && pending.surface == surface) MakeAll();
}

bool PendingFillsCover(const std::uint32_t* surface, int width, int height) {
    if (!FillsWait() || pending.surface != surface || pending.covers.count > 0) return false;
    MergeRepeated();
    int edges[2 * CAPACITY];
    const int edge_count = Edges({&pending.fills}, edges);
    if (edges[0] > 0 || edges[edge_count - 1] < height) return false;
    Span active[CAPACITY], fill_union[CAPACITY];
    ActiveSpans fills(pending.fills, active);
    for (int e = 0; e + 1 < edge_count && edges[e] < height; ++e) {
        const int count = fills.Union(edges[e], fill_union);
        if (count != 1 || fill_union[0].left > 0 || fill_union[0].right < width) return false;
    }
    return true;
}
