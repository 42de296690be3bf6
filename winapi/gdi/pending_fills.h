// Copies of a picture of one colour wait, so that a run of small ones (the floor's tiles) is
// made row after row of the whole surface, which memory takes far faster than tile after tile.
// Every rectangle waiting lies on one surface and has one colour, so the order in which they
// are made cannot change a pixel. Whatever reads or writes that surface otherwise makes them
// first: BitBlt, the client surface's calls and the freeing of the surface.
#pragma once

#include <cstdint>

// Makes the waiting fills first if they are of another surface or colour, or when the list is
// full. The rectangle lies inside the surface; width is also the words from row to row.
void AddPendingFill(std::uint32_t* surface, int surface_width, int x, int y, int width, int height,
                    std::uint32_t rgb);
// Makes the fills waiting on this surface, if any.
void MakePendingFills(const std::uint32_t* surface);
