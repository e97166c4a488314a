#pragma once
// Hands the heap's free pages back to the system. The allocator keeps freed memory for reuse, so after a
// burst of temporaries (reading the stored data at start, building the opening index) the process would
// go on holding them resident for nothing.

namespace quorvel::host {

void releaseFreedMemory();

}  // namespace quorvel::host
