#pragma once
// Device hooks with no effect on this platform.

inline void stub_noop(...) {}
inline int stub_return1() { return 1; }
inline int stub_return1_1arg(int) { return 1; }
inline int stub_return0_1arg(int) { return 0; }
inline unsigned stub_return_ffff() { return 0xFFFF; }
