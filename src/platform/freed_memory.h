#pragma once

namespace felt {

// Hands memory the program freed back to the system. The C library keeps
// freed blocks for reuse, in one pool per thread that allocated them, so
// large images decoded on a worker and freed on the loop may stay resident
// long after; after dropping many megabytes at once this makes them go.
void returnFreedMemory();

}  // namespace felt
