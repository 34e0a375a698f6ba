// C++20 coroutines from whichever header the standard library has: libstdc++ 12 has
// <coroutine>; the libc++ of the web build's toolchain (LLVM 14) has them only as
// <experimental/coroutine>, whose names are brought into std here so the code is the same.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
