#pragma once

namespace quorvex {

// Hands the heap's free memory back to the system (every allocator arena, the render
// thread's and the streaming threads' included). After a phase whose memory is gone for
// good (the splash, a call), so what it used does not stay counted against the program.
// Does nothing where the C library cannot.
void releaseFreeMemory();

} // namespace quorvex
