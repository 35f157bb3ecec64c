// What the GIF codec fixes beyond the file: the order in which an interlaced image's rows arrive.
#pragma once

#include <vector>

// The rows of an image `height` rows high in the order an interlaced GIF holds them: every eighth
// from 0, every eighth from 4, every fourth from 2, every second from 1.
std::vector<int> gif_interlace_order(int height);
