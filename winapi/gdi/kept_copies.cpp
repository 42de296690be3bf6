/*
 * Tells a caller whether a copy repeats the one at the same position in the previous list, using a
 * grid that holds the newest stamp of each 10-pixel cell. Stands compares by position, records the
 * copy in the list being built, and stamps its cells if it has to be made. Written stamps cells
 * for other writes, so an older copy over them no longer passes.
 */
#include "winapi/gdi/kept_copies.h"

#include <algorithm>

void KeptCopies::Clear() {
    std::fill(&cells_[0][0], &cells_[0][0] + ROWS * COLUMNS, 0u);
    clock_ = 0;
    before_count_ = now_count_ = 0;
}

void KeptCopies::StartList() {
    now_count_ = 0;
}

void KeptCopies::ListMade() {
    // The two arrays trade roles without copying; the old list is then overwritten from its start.
    before_ = 1 - before_;
    before_count_ = now_count_;
    now_count_ = 0;
}

bool KeptCopies::Stands(int x, int y, int width, int height, const std::uint32_t* source,
                        int source_x, int source_y) {
    Copy copy{x, y, width, height, source, source_x, source_y, 0};
    const int k = now_count_;
    const Copy* before = k < before_count_ ? &lists_[before_][k] : nullptr;
    const bool inside = x + width <= COLUMNS * CELL && y + height <= ROWS * CELL;
    // Cells are shared, so this errs towards copying: copies over x 0 to 15 and 15 to 30 both
    // stamp column 1, and the second's newer stamp there fails the first next time.
    const bool stands = before != nullptr && source != nullptr && inside &&
                        before->source == source && before->x == x && before->y == y &&
                        before->width == width && before->height == height &&
                        before->source_x == source_x && before->source_y == source_y &&
                        Newest(x, y, x + width, y + height) <= before->stamp;
    if (stands)
        copy.stamp = before->stamp;
    else
        copy.stamp = Stamp(x, y, x + width, y + height);
    // A copy past the grid has places that are not kept: it never stands.
    if (!inside) copy.source = nullptr;
    // Past CAPACITY nothing is recorded, so those copies find no counterpart and are made.
    if (k < CAPACITY) lists_[1 - before_][now_count_++] = copy;
    return stands;
}

void KeptCopies::Written(int left, int top, int right, int bottom) {
    Stamp(left, top, right, bottom);
}

// Entries are nulled, not removed, so later copies keep their positions.
void KeptCopies::ForgetSource(const std::uint32_t* source) {
    // Only the copies counted can be compared again; the rest are overwritten first.
    for (int k = 0; k < before_count_; ++k)
        if (lists_[before_][k].source == source) lists_[before_][k].source = nullptr;
    for (int k = 0; k < now_count_; ++k)
        if (lists_[1 - before_][k].source == source) lists_[1 - before_][k].source = nullptr;
}

std::uint32_t KeptCopies::Newest(int left, int top, int right, int bottom) const {
    std::uint32_t newest = 0;
    // The ends are exclusive: bottom 20 reaches row 1, not 2. Nothing is clamped here, so Stands
    // tests inside first.
    for (int row = top / CELL; row <= (bottom - 1) / CELL; ++row)
        for (int column = left / CELL; column <= (right - 1) / CELL; ++column)
            newest = std::max(newest, cells_[row][column]);
    return newest;
}

std::uint32_t KeptCopies::Stamp(int left, int top, int right, int bottom) {
    // Stamps only ever grow; when they would wrap, what is kept starts again.
    if (clock_ == UINT32_MAX) Clear();
    // The first stamp is 1, leaving 0 for cells not written since Clear.
    const std::uint32_t stamp = ++clock_;
    const int last_row = std::min((bottom - 1) / CELL, ROWS - 1);
    const int last_column = std::min((right - 1) / CELL, COLUMNS - 1);
    for (int row = top / CELL; row <= last_row; ++row)
        for (int column = left / CELL; column <= last_column; ++column)
            cells_[row][column] = stamp;
    return stamp;
}
