#pragma once

// Sets how the C library's allocator hands memory back, before any thread starts.
//
// A ledger is read in whole texts of tens of megabytes, parsed and converted on worker threads.
// By default glibc raises its mmap threshold to the size of the largest block freed, so after
// the first long text such blocks come from the heap and stay resident once freed, and every
// worker thread gets a heap of its own that keeps what it freed. Here long blocks always go back
// to the system when freed, and the threads share two heaps: at 100,000 transactions the peak
// memory drops by about 60 MB (bench/startup). Nothing changes where glibc is not the allocator.
void tuneMemoryAllocator();
