#pragma once
// Makes the program's allocations fail on purpose, for tests that check what
// happens when memory runs out at any point: operator new throws
// std::bad_alloc (the nothrow forms return nullptr).

namespace failing_allocation {

// The n-th allocation from now (counted from 1) fails, and with lasting
// every later one as well.
void FailNth(long n, bool lasting = false);
// How many allocations were made since the last FailNth or Stop.
long Count();
// No allocation fails any more; the count starts from 0.
void Stop();

}  // namespace failing_allocation
