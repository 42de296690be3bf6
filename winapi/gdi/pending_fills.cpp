#include "winapi/gdi/pending_fills.h"

#include <algorithm>

#include "winapi/gdi/row_operations.h"

namespace {

// Enough for the floor's 140 tiles; a fuller list is made and started again.
constexpr int CAPACITY = 256;

struct Span {
    int left, top, right, bottom;
};

struct PendingFills {
    std::uint32_t* surface = nullptr;
    int surface_width = 0;
    std::uint32_t rgb = 0;
    int count = 0;
    Span spans[CAPACITY];
};

PendingFills pending;

// Between two rows where a rectangle starts or ends the same rectangles cover every row, so
// their union in a row is worked out once and filled down the band.
void MakeAll() {
    Span* spans = pending.spans;
    const int count = pending.count;
    int edges[2 * CAPACITY];
    for (int i = 0; i < count; ++i) {
        edges[2 * i] = spans[i].top;
        edges[2 * i + 1] = spans[i].bottom;
    }
    std::sort(edges, edges + 2 * count);
    const int edge_count = static_cast<int>(std::unique(edges, edges + 2 * count) - edges);
    Span band[CAPACITY];
    for (int e = 0; e + 1 < edge_count; ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        int covering = 0;
        for (int i = 0; i < count; ++i)
            if (spans[i].top <= top && top < spans[i].bottom) band[covering++] = spans[i];
        std::sort(band, band + covering,
                  [](const Span& a, const Span& b) { return a.left < b.left; });
        // Merge what touches or overlaps, in place.
        int merged = 0;
        for (int i = 0; i < covering; ++i) {
            if (merged > 0 && band[i].left <= band[merged - 1].right)
                band[merged - 1].right = std::max(band[merged - 1].right, band[i].right);
            else
                band[merged++] = band[i];
        }
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* row =
                pending.surface + static_cast<std::size_t>(y) * pending.surface_width;
            for (int i = 0; i < merged; ++i)
                FillRow(row + band[i].left, pending.rgb, band[i].right - band[i].left);
        }
    }
    pending.count = 0;
    pending.surface = nullptr;
}

}  // namespace

void AddPendingFill(std::uint32_t* surface, int surface_width, int x, int y, int width, int height,
                    std::uint32_t rgb) {
    if (pending.count > 0 &&
        (pending.surface != surface || pending.rgb != rgb || pending.count == CAPACITY))
        MakeAll();
    pending.surface = surface;
    pending.surface_width = surface_width;
    pending.rgb = rgb;
    pending.spans[pending.count++] = Span{x, y, x + width, y + height};
}

void MakePendingFills(const std::uint32_t* surface) {
    if (pending.count > 0 && pending.surface == surface) MakeAll();
}
