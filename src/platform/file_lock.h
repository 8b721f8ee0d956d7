#pragma once
// Waiting for an advisory lock (flock) that another process may hold for as long as it likes:
// for a bounded time, and never past a signal that asks this process to end.

#include <chrono>

namespace kx::inline platform {

// How long a lock is waited for, unless told otherwise. Recorders and readers hold one for a
// few milliseconds; a lock held longer is held by something else, and is not waited out.
inline constexpr std::chrono::milliseconds kLockPatience{1000};

// The patience of the waits that are not given one, for the whole process: a program that
// must not keep its caller waiting (a wrapper whose command has ended) shortens it.
void SetLockPatience(std::chrono::milliseconds patience);
std::chrono::milliseconds LockPatience();

// Takes the lock (LOCK_EX or LOCK_SH) on fd. 0 when it is taken; EWOULDBLOCK when another
// process still holds it after patience; EINTR when it is still held 50 ms after a signal that
// would end this process, or a child's end, was seen pending (blocked, as the recorder blocks
// them to take them in its own time), so that the process answers it in time (the 50 ms are
// shared by all the waits until the signal is taken); another errno when the file takes no
// lock.
int WaitForLock(int fd, int operation, std::chrono::milliseconds patience = LockPatience());

}  // namespace kx::inline platform
