// The face picture that the build drew (cmake/face_gen.cpp), linked in as it stands.

#include <cstddef>
#include <cstdint>

asm(".section .rodata\n"
    ".balign 16\n"
    "kv_face_pixels_start:\n"
    ".incbin \"" KV_FACE_FILE
    "\"\n"
    "kv_face_pixels_end:\n"
    ".previous\n");

extern "C" const uint8_t kv_face_pixels_start[], kv_face_pixels_end[];

const uint32_t *res_face_pixels(size_t *count) {
    *count = size_t(kv_face_pixels_end - kv_face_pixels_start) / sizeof(uint32_t);
    return reinterpret_cast<const uint32_t *>(kv_face_pixels_start);
}
