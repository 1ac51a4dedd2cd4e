#pragma once

// Sets how the C library's allocator hands memory back, before any thread starts.
//
// A ledger is read in whole texts of tens of megabytes, parsed and converted on worker threads.
// By default glibc raises its mmap threshold to the size of the largest block freed, so after
// the first long text such blocks come from the heap and stay resident once freed, and every
// worker thread gets a heap of its own that keeps what it freed. Here blocks of 4 MB and more
// always go back to the system when freed, and the threads share two heaps, which keeps tens
// of megabytes off the peak of a start at 100,000 transactions (bench/startup). A threshold of
// 128 KB cost the start about 150 ms of page faults, as the QML engine's blocks were mapped and
// unmapped again and again. Nothing changes where glibc is not the allocator.
void tuneMemoryAllocator();
