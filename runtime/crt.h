#pragma once
// Runtime helpers with the device's own results: case rules, a line reader, the existence
// test, file deletion, number parsing, storage-memory access and small array helpers.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/file.h"

constexpr size_t MAX_PATH = 260;

double crt_atof(const char *text);
void crt_strupr(char *s);
char *crt_strlwr(char *s);
int crt_stricmp(const char *a, const char *b);
int crt_strnicmp(const char *a, const char *b, size_t n);
char *crt_strrchr(const char *s, int c);

// An open device file: a thin handle over a host file descriptor.
struct CrtFile;
typedef CrtFile *HFILE_T;
constexpr HFILE_T CRT_INVALID_HANDLE = nullptr;
// mode "r" read, "w" create/truncate, "r+" read and write an existing file. Device path.
// Regular files only; "r" also refuses a file larger than max_bytes (platform/file.h).
HFILE_T crt_open(const char *dev_path, const char *mode, size_t max_bytes = kFileReadCap);
void crt_close(HFILE_T h);
long crt_read(HFILE_T h, void *buf, size_t n);
long crt_write(HFILE_T h, const void *buf, size_t n);
long crt_seek(HFILE_T h, long off, int whence);  // new position, -1 on error
long crt_tell(HFILE_T h);

char *crt_fgets_handle(char *buf, int max, HFILE_T hFile);
int _access(const char *path, int mode);
int crt_remove(const char *path);

void mem_write_block(void *dst, const void *src, size_t n);
void mem_write_byte(void *p, uint8_t v);
uint8_t mem_read_byte(const void *p);
void mem_write_word(void *p, uint16_t v);
uint16_t mem_read_word(const void *p);
void mem_read_dword(const void *src, uint32_t *dst);
struct Record6 {
    uint32_t a;
    uint16_t b;
};
uint16_t mem_read_record6(const void *src, Record6 *dst);
struct Record37 {
    uint32_t d[9];
    uint8_t b;
};
void mem_read_37(const void *src, Record37 *dst);
void *mem_move_up(void *dest, const void *src, size_t n);
void *mem_move_down(void *dest, const void *src, size_t n);
void mem_fill(void *p, uint8_t byte, size_t n);

void u16_bump_from(uint16_t *array, int n, int16_t v);
int u16_find(const uint16_t *array, uint16_t value, int n);

constexpr int KEYS128 = 1;
constexpr int OVERLAY_SIZES = 8;
void overlay_key_grid(int size, int *rows, int *cols);
