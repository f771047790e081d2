#pragma once

#include <cstdint>

// What a copy of more than one block lets happen between its blocks: the window's pending
// messages, and the news of how far the copy has come. It has no say in the copy, which goes on
// whatever it does; it must not call the file system that copies.
class ICopyPace {
public:
    virtual ~ICopyPace() = default;
    // copied of size bytes are written, and the next block is about to be read (from a slow source
    // also the read that finds the end). size is the source's when it was opened.
    virtual void Copied(std::uint64_t copied, std::uint64_t size) = 0;
};
