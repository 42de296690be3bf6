// Copies of a picture of one colour wait, so that a run of small ones (the floor's tiles) is
// made row after row of the whole surface, which memory takes far faster than tile after tile.
// Every rectangle waiting lies on one surface and has one colour, so the order in which they
// are made cannot change a pixel. An opaque copy made onto that surface meanwhile covers what
// waits under it, which is then never written. Whatever reads that surface or writes it
// otherwise makes them first: BitBlt, the client surface's calls and the freeing of the surface.
// What they leave is kept too, so that the next fills on that surface write only the pixels
// that something else has written since.
#pragma once

#include <cstdint>

// Whether every making of fills checks that what it left alone as kept holds their colour
// (VELKOR2_CHECK_KEPT_FILLS, which the sanitized build turns on): a write that was not told
// then stops the program instead of showing an old floor.
#ifdef VELKOR2_CHECK_KEPT_FILLS
constexpr bool KEPT_FILLS_CHECKED = true;
#else
constexpr bool KEPT_FILLS_CHECKED = false;
#endif

// Makes the waiting fills first if they are of another surface or colour, if a copy has covered
// any of them, or when the list is full. The rectangle lies inside the surface; width is also
// the words from row to row.
void AddPendingFill(std::uint32_t* surface, int surface_width, int x, int y, int width, int height,
                    std::uint32_t rgb);
// Called before an opaque copy writes that rectangle (inside the surface): what waits there
// would be overwritten, so it is left out. Makes the fills first when it cannot keep the
// rectangle; false when it did not keep it, and the copy is then told as SurfaceWritten.
bool CoverPendingFills(const std::uint32_t* surface, int x, int y, int width, int height);
// Every other write to a surface that fills were made on, before or as it is made: making
// them again fills only what differs from what they left (the floor under last frame's tiles),
// and what was written since is not what they left.
void SurfaceWritten(const std::uint32_t* surface, int x, int y, int width, int height);
// The surface was written whole, or freed: what fills and copies left on it is not known any
// more, nor what copies from it wrote.
void ForgetSurface(const std::uint32_t* surface);
// After CoverPendingFills kept a copy's rectangle: whether the copy would write again what the
// same copy of the last list on that surface left there, with nothing written over it since
// (kept_copies.h), so that it need not be made. source is nullptr when that picture may change;
// rows of source are source_stride words apart.
bool CopyStands(const std::uint32_t* surface, int x, int y, int width, int height,
                const std::uint32_t* source, int source_stride, int source_x, int source_y);
// Makes the fills waiting on this surface, if any.
void MakePendingFills(const std::uint32_t* surface);
// Whether the fills waiting on this surface, with no copy made over them yet, cover all of it:
// what it held before them is then lost whatever comes next.
bool PendingFillsCover(const std::uint32_t* surface, int width, int height);
