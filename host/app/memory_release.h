#pragma once
// Hands the heap's free pages back to the system. The allocator keeps freed memory for reuse, so after a
// burst of temporaries (reading the stored data at start, building the opening index) the process would
// go on holding them resident for nothing.

namespace quorvel::host {

void releaseFreedMemory();

// Keeps the allocator's thresholds at their defaults for the whole run: blocks of 128 KiB and more are
// mapped on their own and given back when freed, and the free end of every heap is given back once it
// passes 128 KiB. Otherwise the allocator raises both after the first large block is freed, and each
// thread's heap then keeps up to several MB of freed memory resident that trimming does not reach.
void keepFreedMemoryShort();

}  // namespace quorvel::host
