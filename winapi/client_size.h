// The Linux build's client area: the playfield and the panel beside it.
#pragma once

constexpr int CLIENT_WIDTH = 592;
constexpr int CLIENT_HEIGHT = 660;
