/*
 * Compares two pictures band by band and turns the differences into rectangles. Within a band,
 * rows that differ mark cells in one row of flags, runs of marked cells become areas, and each run
 * either lengthens an area ending at the band's top or starts a new one. Equal pictures give an
 * empty list.
 */
#include "hosts/gtk/changed_areas.h"

#include <algorithm>
#include <cstring>

namespace {

// The kept picture has gone cold by the next frame; asking for the rows a little ahead keeps
// both pictures streaming in while these rows are compared.
constexpr int PREFETCH_ROWS = 2;
constexpr int PIXELS_A_CACHE_LINE = 16;

}  // namespace

std::vector<PictureArea> ChangedAreas(const std::uint32_t* before, const std::uint32_t* now,
                                      int width, int height) {
    std::vector<PictureArea> areas;
    // Rounded up so that a partial last cell counts: a width of 70 gives 3 columns, the last 6
    // pixels wide.
    const int columns = (width + CHANGED_CELL_WIDTH - 1) / CHANGED_CELL_WIDTH;
    std::vector<bool> changed(columns);
    for (int top = 0; top < height; top += CHANGED_CELL_HEIGHT) {
        const int rows = std::min(CHANGED_CELL_HEIGHT, height - top);
        std::fill(changed.begin(), changed.end(), false);
        for (int y = top; y < top + rows; ++y) {
            const std::uint32_t* a = before + static_cast<std::size_t>(y) * width;
            const std::uint32_t* b = now + static_cast<std::size_t>(y) * width;
            // Keeps the prefetched addresses inside both pictures on the last rows.
            if (y + PREFETCH_ROWS < height) {
                const std::size_t ahead = static_cast<std::size_t>(PREFETCH_ROWS) * width;
                for (int x = 0; x < width; x += PIXELS_A_CACHE_LINE) {
                    __builtin_prefetch(a + ahead + x);
                    __builtin_prefetch(b + ahead + x);
                }
            }
            // Most rows are the same: one comparison settles them.
            if (std::memcmp(a, b, sizeof *a * width) == 0) continue;
            for (int column = 0; column < columns; ++column) {
                const int left = column * CHANGED_CELL_WIDTH;
                const int cells = std::min(CHANGED_CELL_WIDTH, width - left);
                // A cell already marked by a higher row of this band needs no second comparison.
                if (!changed[column] && std::memcmp(a + left, b + left, sizeof *a * cells) != 0)
                    changed[column] = true;
            }
        }
        for (int column = 0; column < columns;) {
            if (!changed[column]) {
                ++column;
                continue;
            }
            int end = column;
            while (end < columns && changed[end])
                ++end;
            const int left = column * CHANGED_CELL_WIDTH;
            // With width 70 and columns 1 and 2 changed, left is 32 and the width min(96, 70) - 32
            // = 38.
            const PictureArea area{left, top, std::min(end * CHANGED_CELL_WIDTH, width) - left,
                                   rows};
            // Areas added or grown in this band already end below top, so only those from the band
            // above can match.
            auto grown = std::find_if(areas.begin(), areas.end(), [&](const PictureArea& above) {
                return above.x == area.x && above.width == area.width &&
                       above.y + above.height == top;
            });
            if (grown != areas.end())
                grown->height += rows;
            else
                areas.push_back(area);
            column = end;
        }
    }
    return areas;
}
