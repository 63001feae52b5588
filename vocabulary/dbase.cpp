// Vocabulary database: record operations over the area images.

#include "vocabulary/dbase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "language/tutor.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/prompts.h"
#include "ui/debug.h"
#include "ui/menu.h"

namespace {

// Slack behind each block, so that a record cursor may copy its 37 header bytes from a
// record that lies at the very end of a full block.
constexpr long kSlack = 64;

// Main-block areas in image order.
constexpr int kMainOrder[NUM_AREAS] = {COMM_AREA, SPELL_AREA, DICT_AREA, NB_AREA, ACT_AREA};
// The main-block area behind each area (0: none, the used end follows).
constexpr int kNextArea[DB_AREAS + 1] = {0, SPELL_AREA, DICT_AREA, NB_AREA, 0, ACT_AREA, 0};

// Holds five areas back to back in kMainOrder, each closed by its own end mark. IR_AREA has a
// separate block, so its growth does not move the others.
uint8_t *g_main_block = nullptr;
uint8_t *g_ir_block = nullptr;
// Indexed by area number. Only the starts of main-block areas move: db_open_gap and db_close_gap
// shift those that lie behind the change.
uint8_t *g_start[DB_AREAS + 1] = {};

// The group before the place of the last found key's group, and the record visited last
// before the exact match (or before the key's place).
MainLink g_prev_group;
// Stays INVALID when the found record is the first in its group. db_delete relies on that to tell
// a lone record from one with a predecessor.
DbRecord g_pred;

// db_first / db_next.
struct Iteration {
    // Set by the first db_first call with usable arguments; until then db_next answers DB_BAD_KEY.
    bool begun = false;
    int area = 0;
    uint8_t first = 255;
    uint8_t *current = INVALID;
    uint8_t *last = INVALID;
} g_it;

// db_match_next.
struct MatchCursor {
    bool valid = false;
    // A db_match_next call for a different area restarts the walk at that area's first group.
    int area = 0;
    uint8_t *group = INVALID;
    uint8_t *record = INVALID;  // INVALID: the group's first record
} g_match;

bool area_ok(int area) {
    return area >= COMM_AREA && area <= ACT_AREA;
}

bool in_ir_block(const uint8_t *p) {
    return g_ir_block && p >= g_ir_block && p <= g_ir_block + IRDB_MAX_MEM;
}

// Assembles the value byte by byte, low byte first, because group lengths sit at offset 2 of a
// header that may lie at any address. The bytes 2C 01 00 00 give 300.
uint32_t rd32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_end_mark(uint8_t *p) {
    static const uint8_t mark[DB_HEADER_SIZE] = {0xFF, 0, 0, 0, 0, 0};
    db_mem_write(p, mark, sizeof mark);
}

// Every store, delete or move of the images invalidates the walking cursors: their
// addresses would no longer point at record starts.
void invalidate_walks() {
    g_it.current = INVALID;
    g_it.last = INVALID;
    g_match.valid = false;
}

// INVALID addresses in these four cursors mean "not found". db_store reads them as "no such group"
// and "no group before it", db_delete as "no record before it", so each lookup has to start from
// here.
void reset_lookup() {
    FoundMainLink = MainLink();
    g_prev_group = MainLink();
    FoundSecondaryLink = DbRecord();
    g_pred = DbRecord();
}

// -1, 0, 1 as key tail a (length la, whole key) sorts before, equal to or after key tail b.
int compare_keys(const uint8_t *a, int la, const uint8_t *b, int lb) {
    // Lengths count the key's first byte, which is kept in the group header and not in the tail,
    // hence the minus one. For AB against ABC, n is 1, the tails agree on B, and the shorter key
    // sorts first.
    int n = (la < lb ? la : lb) - 1;
    for (int i = 0; i < n; i++)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Compares the tail only, so the caller must already know that the group's first byte equals
// key[0]. A record whose key equals the prefix counts as a match. ilen must be at least 1.
bool tail_begins(const DbRecord &r, const uint8_t *key, int ilen) {
    return r.iKeyLen() >= ilen && memcmp(r.KeyTail(), key + 1, size_t(ilen - 1)) == 0;
}

// Returns a reference so that callers can adjust the counter in place. The five main areas share
// one counter, IR_AREA has its own.
long &used_count(int area) {
    return area == IR_AREA ? ir_mem_used : mem_used;
}

// The counters cover groups and records but not the end marks, so an empty block counts as 0.
// Every store and delete must change the counter by exactly the distance the block's end moved.
void check_invariant(int area) {
    if (area == IR_AREA)
        ASSERT_TEXT(ir_mem_used == (long)(EndOfIrDB - (IrAreaStart + DB_HEADER_SIZE)),
                    "ir_mem_used == (long)(EndOfIrDB - (IrAreaStart + sizeof(MainLinkSTRUCT)))");
    else
        ASSERT_TEXT(mem_used == (long)(EndOfDB - (MinAreaStart + DB_HEADER_SIZE * NUM_AREAS)),
                    "mem_used == (long)(EndOfDB - (MinAreaStart + sizeof(MainLinkSTRUCT) * "
                    "NUM_AREAS))");
}

void mark_changed(int area) {
    db_dirty[area] = 1;
    if (area == COMM_AREA || area == SPELL_AREA || area == ACT_AREA) search_db_stale = 1;
}

// The longest beginning of the message, at most limit bytes, that does not split a function
// item (a lead byte 0xA4..0xA6, the code and 0..2 parameters).
int cut_message(const uint8_t *m, int n, int limit) {
    // The low two bits of the lead byte give the parameter count, so items take 2, 3 or 4 bytes.
    // With limit 10 and 0xA6 at offset 8, the item would end at 12, so the message is cut to 8
    // bytes.
    int i = 0;
    while (i < n && i < limit) {
        if (m[i] >= 0xA4 && m[i] <= 0xA6) {
            int item = 2 + (m[i] & 3);
            if (i + item > limit) return i;
            i += item;
        } else {
            i++;
        }
    }
    return i < limit ? i : limit;
}

// The caller must hold database_lock, since results are left in shared cursors. Bit 2 of the
// result means the exact key exists, bit 1 that some longer key begins with it; 3 means both. The
// cursors also describe a failed lookup, which db_store uses to place a new record.
int find_locked(int area, const uint8_t *key, int ilen) {
    reset_lookup();
    if (ilen <= 0) return 0;
    if (ilen > DB_MAX_WORD) return DB_BAD_KEY;
    if (!area_ok(area) || !g_main_block || !key) return 0;

    MainLink ml;
    ml.Read(g_start[area]);
    while (!ml.bEndOfList()) {
        if (ml.FirstByte() == key[0]) break;
        // Groups ascend by first byte, so a greater one proves the key's group is absent.
        // FoundMainLink stays INVALID and g_prev_group names the group behind which a new one
        // belongs.
        if (ml.FirstByte() > key[0]) return 0;
        g_prev_group = ml;
        ml.Read(ml.Next());
    }
    if (ml.bEndOfList()) return 0;
    FoundMainLink = ml;

    int bits = 0;
    DbRecord r;
    uint8_t *p = mainlink_first_record(ml);
    for (;;) {
        r.Read(p);
        int rlen = r.iKeyLen();
        // Records are sorted on the second byte: nothing further on can match.
        if (ilen > 1 && rlen > 1 && r.KeyTail()[0] > key[1]) break;
        if (rlen == ilen && memcmp(r.KeyTail(), key + 1, size_t(ilen - 1)) == 0) {
            bits |= 2;
            FoundSecondaryLink = r;
        } else if (rlen > ilen && memcmp(r.KeyTail(), key + 1, size_t(ilen - 1)) == 0) {
            bits |= 1;
        }
        // Follows the walk until the exact record turns up and then stops, leaving the record
        // directly before it.
        if (!(bits & 2)) g_pred = r;
        // An exact key sorts ahead of its longer forms, so the walk goes on after an exact match
        // until a longer one is seen or the group ends.
        if (bits == 3 || r.bLast()) break;
        p = dbrec_next_addr(r);
    }
    return bits;
}

// Returns the message length including a restored trailing space: 4 stored bytes with a dropped
// space give 5. A missing key and an empty message both return 0. The outputs label, icon and flag
// are cleared first, so they are defined even when the lookup fails.
int read_common(int area, const uint8_t *key, int ilen, uint8_t **buf, char *label, char *icon,
                int *flag, bool terminate) {
    if (label) label[0] = 0;
    if (icon) icon[0] = 0;
    if (flag) *flag = 0;
    if (ilen <= 0) {
        ASSERT_TEXT(false, "ilen");
        return DB_BAD_KEY;
    }
    ASSERT(ilen <= DB_MAX_ICONS + 2 || area == DICT_AREA);
    if (ilen > DB_MAX_WORD) {
        ASSERT_TEXT(false, "ilen <= DB_MAX_WORD");
        return DB_BAD_KEY;
    }
    LockHold hold(database_lock());
    if (!(find_locked(area, key, ilen) & 2)) return 0;
    const DbRecord &r = FoundSecondaryLink;
    int mlen = r.iMessageLen();
    int total = mlen + (r.bSpaceDropped() ? 1 : 0);
    // A null buf asks for the length and the other fields without copying the message. The extra
    // byte leaves room for the terminator.
    if (buf) {
        *buf = buf_realloc(buf, size_t(total) + 1);
        if (!*buf) return 0;
        db_mem_read(*buf, r.MessageAddr(), size_t(mlen));
        if (r.bSpaceDropped()) (*buf)[mlen] = ' ';
        if (terminate) (*buf)[total] = 0;
    }
    // The length byte can describe a label of up to 32 bytes and an icon name of up to 8, so for
    // any possible record the caller's buffers need 33 and 9 bytes with the terminator.
    if (label && r.iLabelLen()) {
        db_mem_read(label, r.LabelAddr(), size_t(r.iLabelLen()));
        label[r.iLabelLen()] = 0;
    }
    if (icon && r.iIconLen()) {
        db_mem_read(icon, r.IconAddr(), size_t(r.iIconLen()));
        icon[r.iIconLen()] = 0;
    }
    if (flag) *flag = r.iFlag();
    return total;
}

}  // namespace

uint8_t *MinAreaStart = nullptr;
uint8_t *IrAreaStart = nullptr;
// One past the end mark of the last area, so it counts as used space although mem_used leaves the
// marks out.
uint8_t *EndOfDB = nullptr;
uint8_t *EndOfIrDB = nullptr;
long mem_used = 0;
long ir_mem_used = 0;
int db_dirty[DB_AREAS + 1] = {};
// A copy of the header as it was at lookup time. Stores and deletes reset it, because their moves
// make the address stale.
MainLink FoundMainLink;
DbRecord FoundSecondaryLink;

// ---- Cursors ----

void MainLink::Read(uint8_t *addr) {
    m_lAddress = addr;
    db_mem_read(hdr, addr, DB_HEADER_SIZE);
}

// The stored length includes the header itself, so adding it to the group's address lands on the
// next header or on the area's end mark.
uint8_t *MainLink::Next() const {
    ASSERT(!bEndOfList());
    return m_lAddress + Length();
}

// m_lAddress must be set beforehand. The header copy and the image are updated together, so the
// cursor can still be used afterwards.
void MainLink::Write(uint8_t first, uint32_t length) {
    hdr[0] = DB_GROUP_MARK;
    hdr[1] = first;
    for (int i = 0; i < 4; i++) hdr[2 + i] = uint8_t(length >> (8 * i));
    db_mem_write(m_lAddress, hdr, DB_HEADER_SIZE);
}

// Works from the length in the cursor's copy, so the cursor must have been read since the group
// last changed. Pass a negative change to shrink the group.
void MainLink::AddToLength(long change) {
    Write(hdr[1], uint32_t(long(Length()) + change));
}

void DbRecord::Read(uint8_t *addr) {
    m_lAddress = addr;
    // Short keys need only the first 8 bytes; longer ones the whole copy.
    db_mem_read(rec, addr, 8);
    // With a key of 4 bytes the tail fills offsets 4 to 6 and the optional length byte sits at 7,
    // the last one already read. A fifth key byte pushes it to offset 8.
    if (iKeyLen() > 4) db_mem_read(rec + 8, addr + 8, DB_RECORD_COPY - 8);
}

// The byte behind the key tail packs both lengths, each less one: label in the upper five bits,
// icon in the lower three. A value of 82 means label 11 and icon 3. The top bits of rec[3] tell
// whether either exists, since a packed zero stands for length 1.
int DbRecord::iLabelLen() const {
    return (rec[3] & 0x80) ? (rec[4 + iKeyLen() - 1] >> 3) + 1 : 0;
}

int DbRecord::iIconLen() const {
    return (rec[3] & 0x40) ? (rec[4 + iKeyLen() - 1] & 7) + 1 : 0;
}

// Behind the message come the icon name and then the label, in the order db_store writes them.
uint8_t *DbRecord::IconAddr() const {
    ASSERT(iIconLen());
    return MessageAddr() + iMessageLen();
}

uint8_t *DbRecord::LabelAddr() const {
    ASSERT(iLabelLen());
    return MessageAddr() + iMessageLen() + iIconLen();
}

// The mark shares its byte with the high bits of the record size, so those seven bits must be
// kept. Only the first two bytes are written back.
void DbRecord::SetLast(bool on) {
    ASSERT(m_lAddress != INVALID);
    if (m_lAddress == INVALID) return;
    if (on)
        rec[1] |= 0x80;
    else
        rec[1] &= 0x7F;
    db_mem_write(m_lAddress, rec, 2);
}

uint8_t *mainlink_first_record(const MainLink &ml) {
    return ml.m_lAddress + DB_HEADER_SIZE;
}

uint8_t *dbrec_next_addr(const DbRecord &r) {
    return r.m_lAddress + r.iTotalSize();
}

// buf must hold max + 1 bytes. The result leaves out a restored space, which is appended only if
// it fits: 4 bytes plus a dropped space with max 10 fill five characters and a zero, yet return 4.
int dbrec_copy_message(const DbRecord &r, uint8_t *buf, int max) {
    int n = r.iMessageLen();
    if (n > max) n = max;
    if (n < 0) n = 0;
    db_mem_read(buf, r.MessageAddr(), size_t(n));
    if (n < max && r.bSpaceDropped()) {
        buf[n] = ' ';
        buf[n + 1] = 0;
    } else {
        buf[n] = 0;
    }
    return n;
}

// ---- Memory ----

void db_mem_write(void *dst, const void *src, size_t n) {
    // memcpy requires valid pointers even for a length of zero, so the empty case is skipped.
    if (n) memcpy(dst, src, n);
}

void db_mem_read(void *dst, const void *src, size_t n) {
    if (n) memcpy(dst, src, n);
}

void db_memmove(void *dst, const void *src, size_t n) {
    // memmove copies from the top down when the destination lies above the source.
    if (n) memmove(dst, src, n);
}

// The main areas draw on one common remainder, so storing in one reduces the room of the other
// four. End marks count as used. Without a block or with a bad area the room is 0.
long db_block_room(int area) {
    if (!g_main_block || !area_ok(area)) return 0;
    if (area == IR_AREA) return IRDB_MAX_MEM - (long)(EndOfIrDB - IrAreaStart);
    return DB_MAX_MEM - (long)(EndOfDB - MinAreaStart);
}

uint8_t *db_area_start(int area) {
    return area_ok(area) ? g_start[area] : nullptr;
}

// Gives the address of the area's end mark, not the byte after it. An empty area therefore has its
// end equal to its start, and end minus start is the length of the image without the mark.
uint8_t *db_area_end(int area) {
    if (!area_ok(area) || !g_main_block) return nullptr;
    if (area == IR_AREA) return EndOfIrDB - DB_HEADER_SIZE;
    int next = kNextArea[area];
    return (next ? g_start[next] : EndOfDB) - DB_HEADER_SIZE;
}

// The caller must have checked db_block_room, as nothing here tests the limit. Everything from at
// upwards moves, end marks included, and the gap keeps old bytes until the caller fills it.
void db_open_gap(uint8_t *at, long size) {
    ASSERT_TEXT(size > 0, "diff > 0");
    if (size <= 0) return;
    invalidate_walks();
    if (in_ir_block(at)) {
        db_memmove(at + size, at, size_t(EndOfIrDB - at));
        EndOfIrDB += size;
        return;
    }
    db_memmove(at + size, at, size_t(EndOfDB - at));
    // The comparison is strict: when the gap opens at an area's own start, that start must stay,
    // so that the new bytes belong to this area and not to the one before it.
    for (int a : kMainOrder)
        if (g_start[a] > at) g_start[a] += size;
    EndOfDB += size;
}

// The bytes removed must lie within one area and leave out its end mark. An area that begins
// exactly at the gap keeps its start; those behind it move down.
void db_close_gap(uint8_t *at, long size) {
    ASSERT_TEXT(size > 0, "diff > 0");
    if (size <= 0) return;
    invalidate_walks();
    if (in_ir_block(at)) {
        db_memmove(at, at + size, size_t(EndOfIrDB - (at + size)));
        EndOfIrDB -= size;
        return;
    }
    db_memmove(at, at + size, size_t(EndOfDB - (at + size)));
    for (int a : kMainOrder)
        if (g_start[a] > at) g_start[a] -= size;
    EndOfDB -= size;
}

// ---- Set-up ----

void db_init(int allocate) {
    // Existing blocks are kept, so a repeated call empties the database without allocating again.
    // With allocate 0 and no blocks yet, only the cursors, counters and dirty flags are reset.
    if (allocate) {
        if (!g_main_block) g_main_block = static_cast<uint8_t *>(calloc(1, DB_MAX_MEM + kSlack));
        if (!g_ir_block) g_ir_block = static_cast<uint8_t *>(calloc(1, IRDB_MAX_MEM + kSlack));
    }
    invalidate_walks();
    reset_lookup();
    for (int &d : db_dirty) d = 0;
    mem_used = 0;
    ir_mem_used = 0;
    if (g_main_block && g_ir_block) {
        uint8_t *p = g_main_block;
        // Each area starts as a lone end mark, so the starts lie DB_HEADER_SIZE apart. EndOfDB
        // then stands behind the last mark, which agrees with mem_used being 0.
        for (int a : kMainOrder) {
            g_start[a] = p;
            write_end_mark(p);
            p += DB_HEADER_SIZE;
        }
        MinAreaStart = g_main_block;
        EndOfDB = p;
        IrAreaStart = g_start[IR_AREA] = g_ir_block;
        write_end_mark(g_ir_block);
        EndOfIrDB = g_ir_block + DB_HEADER_SIZE;
    }
    it_area_init(allocate);
}

void db_free() {
    free(g_main_block);
    free(g_ir_block);
    // The null main block is what makes lookups, stores and the room and area queries back out
    // until db_init allocates again.
    g_main_block = g_ir_block = nullptr;
    for (auto &s : g_start) s = nullptr;
    MinAreaStart = IrAreaStart = EndOfDB = EndOfIrDB = nullptr;
    mem_used = ir_mem_used = 0;
    invalidate_walks();
    reset_lookup();
    it_area_free();
}

void db_clear_area(int area) {
    if (!area_ok(area) || !g_main_block) return;
    uint8_t *start = g_start[area];
    long n = long(db_area_end(area) - start);
    // An empty area is skipped because db_close_gap asserts a positive size. The end mark lies
    // outside the n bytes and survives.
    if (n > 0) {
        db_close_gap(start, n);
        used_count(area) -= n;
    }
    invalidate_walks();
}

// ---- Consistency ----

namespace {

// p points into the walked image, so these entries hold only while that image is unchanged.
struct ImageRecord {
    int first;         // the group's key byte
    const uint8_t *p;  // the record
    int size, klen;
};

// Walks an image of an area; false when it is malformed. With ordered, groups and the
// records in each group must also stand in key order. Records go to out when given.
bool walk_image(int area, const uint8_t *img, long size, bool ordered,
                std::vector<ImageRecord> *out) {
    int max_key = area == DICT_AREA ? DB_MAX_WORD : DB_MAX_ICONS + 2;
    long off = 0;
    int prev_first = -1;
    while (off < size) {
        if (size - off < DB_HEADER_SIZE + 4) return false;
        if (img[off] != DB_GROUP_MARK) return false;
        int first = img[off + 1];
        if (ordered && first <= prev_first) return false;
        prev_first = first;
        uint32_t len = rd32(img + off + 2);
        // Checked while still unsigned, so that a huge damaged length is refused before it is
        // converted and added to an offset.
        if (len < DB_HEADER_SIZE + 4 || len > uint32_t(size - off)) return false;
        long gend = off + long(len);
        long r = off + DB_HEADER_SIZE;
        const uint8_t *prev_tail = nullptr;
        int prev_len = 0;
        for (;;) {
            if (gend - r < 4) return false;
            const uint8_t *p = img + r;
            int rsize = (p[0] | p[1] << 8) & 0x7FFF;
            bool last = (p[1] & 0x80) != 0;
            if (rsize < 4 || rsize > gend - r) return false;
            int klen = (p[3] & 0x1F) + 1;
            if (klen > max_key) return false;
            bool extra = (p[3] & 0xC0) != 0;
            int head = 4 + klen - 1 + (extra ? 1 : 0);
            // Must come before the length byte is read, as that byte is the last one counted in
            // head.
            if (head > rsize) return false;
            int icon = 0, label = 0;
            if (extra) {
                uint8_t lb = p[4 + klen - 1];
                if (p[3] & 0x40) icon = (lb & 7) + 1;
                if (p[3] & 0x80) label = (lb >> 3) + 1;
            }
            // The message has no length of its own; it is whatever the other parts leave. Size 20
            // with a 3-byte key, icon 3 and label 5 gives head 7 and a message of 5. A negative
            // rest means the parts contradict the size.
            int mlen = rsize - head - icon - label;
            if (mlen < 0 || mlen > DB_MAX_MESSAGE) return false;
            // Equality fails too, so a duplicate key in a group makes the image invalid.
            if (ordered && prev_tail && compare_keys(prev_tail, prev_len, p + 4, klen) >= 0)
                return false;
            prev_tail = p + 4;
            prev_len = klen;
            if (out) out->push_back({first, p, rsize, klen});
            r += rsize;
            // The last mark and the group length must agree: a last record has to end exactly at
            // the group's end, and any other has to stop short of it.
            if (last) {
                if (r != gend) return false;
                break;
            }
            if (r >= gend) return false;
        }
        off = gend;
    }
    return off == size;
}

int compare_records(const ImageRecord &a, const ImageRecord &b) {
    if (a.first != b.first) return a.first < b.first ? -1 : 1;
    return compare_keys(a.p + 4, a.klen, b.p + 4, b.klen);
}

}  // namespace

// The size must leave out the end mark. An image of size 0 is a valid empty area.
bool db_image_valid(int area, const uint8_t *img, long size) {
    return walk_image(area, img, size, true, nullptr);
}

// Rewrites the image in key order and returns its new length, or -1 with the image untouched.
// Groups that share a first byte are merged and lose the extra headers: two such groups with one
// 10-byte record each shrink from 32 to 26 bytes. Callers must go by the returned length.
long db_image_sort(int area, uint8_t *img, long size) {
    std::vector<ImageRecord> recs;
    if (!walk_image(area, img, size, false, &recs)) return -1;
    std::stable_sort(recs.begin(), recs.end(), [](const ImageRecord &a, const ImageRecord &b) {
        return compare_records(a, b) < 0;
    });
    // Two records under one key are no order a store could make: that image is damaged.
    for (size_t i = 1; i < recs.size(); i++)
        if (compare_records(recs[i - 1], recs[i]) == 0) return -1;
    std::vector<uint8_t> out;
    out.reserve(size_t(size));
    size_t group = 0;
    for (size_t i = 0; i < recs.size(); i++) {
        const ImageRecord &r = recs[i];
        if (i == 0 || r.first != recs[i - 1].first) {
            group = out.size();
            out.insert(out.end(), {DB_GROUP_MARK, uint8_t(r.first), 0, 0, 0, 0});
        }
        size_t at = out.size();
        out.insert(out.end(), r.p, r.p + r.size);
        bool last = i + 1 == recs.size() || recs[i + 1].first != r.first;
        // Sorting gives records new neighbours, so the old last marks mean nothing and are set
        // afresh.
        out[at + 1] = uint8_t(last ? out[at + 1] | 0x80 : out[at + 1] & 0x7F);
        if (last) {
            uint32_t len = uint32_t(out.size() - group);
            for (int b = 0; b < 4; b++) out[group + 2 + size_t(b)] = uint8_t(len >> (8 * b));
        }
    }
    // The result is built apart and copied back at the end, because the record entries still point
    // into img while it is being assembled.
    if (!out.empty()) memcpy(img, out.data(), out.size());
    return long(out.size());
}

// Tests the area pointers and counters first and walks the images only if those hold, since the
// walk depends on them. Missing blocks count as a failure. Returns 1 when all is consistent,
// otherwise 0 after telling the user.
int db_check() {
    bool ok = g_main_block && g_ir_block;
    if (ok) {
        uint8_t *prev = MinAreaStart;
        ok = g_start[COMM_AREA] == MinAreaStart;
        for (int i = 1; ok && i < NUM_AREAS; i++) {
            ok = g_start[kMainOrder[i]] >= prev + DB_HEADER_SIZE;
            prev = g_start[kMainOrder[i]];
        }
        ok = ok && EndOfDB >= prev + DB_HEADER_SIZE && EndOfDB - MinAreaStart <= DB_MAX_MEM;
        ok = ok && EndOfIrDB >= IrAreaStart + DB_HEADER_SIZE &&
             EndOfIrDB - IrAreaStart <= IRDB_MAX_MEM;
        ok = ok && mem_used == (long)(EndOfDB - (MinAreaStart + DB_HEADER_SIZE * NUM_AREAS)) &&
             ir_mem_used == (long)(EndOfIrDB - (IrAreaStart + DB_HEADER_SIZE));
        for (int a = COMM_AREA; ok && a <= ACT_AREA; a++) {
            uint8_t *start = g_start[a];
            uint8_t *end = db_area_end(a);
            ok = end[0] == 0xFF && rd32(end + 2) == 0 && end[1] == 0 &&
                 db_image_valid(a, start, long(end - start));
        }
    }
    if (ok) return 1;
    if (RandomKeysMarker) ASSERT_TEXT(false, "FALSE && \"corrupt dbase\"");
    msgbox_id(MSGBOX_OK, 251);
    return 0;
}

// ---- Record operations ----

int db_find(int area, const uint8_t *key, int ilen) {
    LockHold hold(database_lock());
    return find_locked(area, key, ilen);
}

// Adds a record but does not replace one: an existing key returns DB_EXISTS. All refusals come
// before the first change to the image, so a failed store leaves it as it was.
int db_store(int area, const uint8_t *key, int ilen, const uint8_t *msg, int dlen,
             const char *label, const char *icon, int flag) {
    if (ilen <= 0) {
        ASSERT_TEXT(false, "ilen");
        return DB_BAD_KEY;
    }
    if (ilen > DB_MAX_ICONS + 2 && area != DICT_AREA) {
        ASSERT_TEXT(false, "ilen <= DB_MAX_ICONS + 2 || area == DICT_AREA");
        return DB_BAD_KEY;
    }
    if (ilen > DB_MAX_WORD) {
        ASSERT_TEXT(false, "ilen <= DB_MAX_WORD");
        return DB_BAD_KEY;
    }
    if (!area_ok(area)) {
        ASSERT_TEXT(false, "area >= COMM_AREA && area <= ACT_AREA");
        return DB_BAD_KEY;
    }
    int label_len = label ? int(strlen(label)) : 0;
    int icon_len = icon ? int(strlen(icon)) : 0;
    if (label_len > DB_MAX_LABEL || icon_len > DB_MAX_ICON_NAME || !key) return DB_BAD_KEY;
    if (dlen < 0 || (dlen > 0 && !msg)) return DB_BAD_KEY;
    if (!g_main_block) return DB_NO_MEMORY;

    LockHold hold(database_lock());
    if (find_locked(area, key, ilen) & 2) return DB_EXISTS;

    if (dlen > DB_MAX_MESSAGE) {
        ASSERT(dlen <= DB_MAX_MESSAGE);
        dlen = cut_message(msg, dlen, DB_MAX_MESSAGE);
    }
    // One trailing space is kept as a flag bit instead of a byte. This follows the cut, so it
    // looks at the message as it will be stored.
    bool space = dlen > 0 && msg[dlen - 1] == ' ';
    if (space) dlen--;
    bool extra = label_len || icon_len;
    // For a 3-byte key, the message "hello " and a 4-byte label this is 4 + 2 + 1 + 5 + 0 + 4 =
    // 16.
    int size = 4 + ilen - 1 + (extra ? 1 : 0) + dlen + icon_len + label_len;
    bool new_group = FoundMainLink.m_lAddress == INVALID;
    long needed = size + (new_group ? DB_HEADER_SIZE : 0);
    if (needed > db_block_room(area)) return DB_NO_MEMORY;

    uint8_t rec[4 + DB_MAX_WORD + DB_MAX_MESSAGE + DB_MAX_ICON_NAME + DB_MAX_LABEL];
    rec[0] = uint8_t(size);
    rec[1] = uint8_t(size >> 8);
    rec[2] = uint8_t(flag & 1);
    // The low five bits hold the key length less one. A 3-byte key with a dropped space and a
    // label but no icon gives 0xA2.
    rec[3] =
        uint8_t((ilen - 1) | (space ? 0x20 : 0) | (icon_len ? 0x40 : 0) | (label_len ? 0x80 : 0));
    int n = 4;
    memcpy(rec + n, key + 1, size_t(ilen - 1));
    n += ilen - 1;
    if (extra)
        rec[n++] = uint8_t(((label_len ? label_len - 1 : 0) << 3) | (icon_len ? icon_len - 1 : 0));
    if (dlen) memcpy(rec + n, msg, size_t(dlen));
    n += dlen;
    if (icon_len) memcpy(rec + n, icon, size_t(icon_len));
    n += icon_len;
    if (label_len) memcpy(rec + n, label, size_t(label_len));
    n += label_len;

    uint8_t *at;
    bool last = false;
    if (new_group) {
        // With no smaller group the new one goes to the area's start. Behind the last group,
        // Next() is the end mark, which the gap then pushes up.
        at = g_prev_group.m_lAddress != INVALID ? g_prev_group.Next() : g_start[area];
        db_open_gap(at, needed);
        MainLink ml;
        ml.m_lAddress = at;
        ml.Write(key[0], uint32_t(needed));
        at += DB_HEADER_SIZE;
        last = true;
    } else {
        MainLink &group = FoundMainLink;
        at = mainlink_first_record(group);
        // A one-byte key has an empty tail and sorts before all others in its group, so it goes
        // first without a walk.
        if (ilen > 1) {
            DbRecord r;
            for (;;) {
                r.Read(at);
                if (compare_keys(r.KeyTail(), r.iKeyLen(), key + 1, ilen) > 0) break;
                if (r.bLast()) {
                    at = dbrec_next_addr(r);
                    // The old last record hands its mark to the new one. It lies below the
                    // insertion point, so the gap opened later does not move it.
                    r.SetLast(false);
                    last = true;
                    break;
                }
                at = dbrec_next_addr(r);
            }
        }
        group.AddToLength(size);
        db_open_gap(at, size);
    }
    if (last) rec[1] |= 0x80;
    db_mem_write(at, rec, size_t(n));
    used_count(area) += needed;
    check_invariant(area);
    DbRecord stored;
    stored.Read(at);
    if (new_group)
        ASSERT_TEXT(stored.iTotalSize() == needed - DB_HEADER_SIZE,
                    "(long)recNew.iTotalSize() == (long)(size_needed - sizeof(MainLinkSTRUCT))");
    else
        ASSERT_TEXT(stored.iTotalSize() == needed, "size_needed == recNew.iTotalSize()");
    mark_changed(area);
    invalidate_walks();
    reset_lookup();
    return DB_OK;
}

int db_read(int area, const uint8_t *key, int ilen, uint8_t **buf, char *label, char *icon,
            int *flag) {
    return read_common(area, key, ilen, buf, label, icon, flag, true);
}

// Like db_read, but no zero is put behind the message, so the caller must go by the returned
// length.
int db_read_raw(int area, const uint8_t *key, int ilen, uint8_t **buf, char *label, char *icon,
                int *flag) {
    return read_common(area, key, ilen, buf, label, icon, flag, false);
}

int db_delete(int area, const uint8_t *key, int ilen) {
    if (ilen <= 0 || ilen > DB_MAX_WORD) return DB_BAD_KEY;
    LockHold hold(database_lock());
    if (!(find_locked(area, key, ilen) & 2)) return 0;
    DbRecord r = FoundSecondaryLink;
    long size = r.iTotalSize();
    long removed;
    // The group's only record takes the header with it, because a group without records is
    // malformed to walk_image.
    if (g_pred.m_lAddress == INVALID && r.bLast()) {
        removed = size + DB_HEADER_SIZE;
        db_close_gap(FoundMainLink.m_lAddress, removed);
    } else {
        ASSERT(FoundMainLink.m_lAddress != INVALID);
        // The record before the deleted one now ends the group and must carry the mark, or a walk
        // would run on into the next header.
        if (r.bLast()) g_pred.SetLast(true);
        FoundMainLink.AddToLength(-size);
        removed = size;
        db_close_gap(r.m_lAddress, removed);
    }
    used_count(area) -= removed;
    check_invariant(area);
    mark_changed(area);
    invalidate_walks();
    reset_lookup();
    return DB_OK;
}

// ---- Iteration ----

int db_first(const uint8_t *prefix, int plen, uint8_t *mask, int area) {
    // Places the walk for db_next on the first key that begins with prefix. Without mask it
    // returns the bits from db_find; with mask, the number of matching keys. For the prefix ca and
    // the keys ca, cab and cat that is 3, with the entries for b and t set. Entries are not
    // cleared here, so the caller must do that.
    g_it.current = INVALID;
    g_it.last = INVALID;
    g_it.first = 255;
    g_it.area = area;
    if (plen < 1 || !area_ok(area) || !prefix) return DB_BAD_KEY;
    g_it.begun = true;
    int found = db_find(area, prefix, plen);
    if (found < 0) return found;
    int count = 0;
    if (found) {
        g_it.first = FoundMainLink.FirstByte();
        DbRecord r;
        if (found & 2) {
            g_it.current = FoundSecondaryLink.m_lAddress;
        } else {
            // When only longer keys match, the lookup leaves no record in FoundSecondaryLink, so
            // the group is walked again for the first of them.
            uint8_t *p = mainlink_first_record(FoundMainLink);
            for (;;) {
                r.Read(p);
                if (tail_begins(r, prefix, plen)) {
                    g_it.current = p;
                    break;
                }
                if (r.bLast()) break;
                p = dbrec_next_addr(r);
            }
        }
        if (mask && g_it.current != INVALID) {
            uint8_t *p = g_it.current;
            for (;;) {
                r.Read(p);
                if (r.iKeyLen() >= plen) {
                    if (!tail_begins(r, prefix, plen)) break;
                    count++;
                    // Only bytes below 128 have a mask entry.
                    if (r.iKeyLen() > plen) {
                        uint8_t b = r.KeyTail()[plen - 1];
                        if (b < 128) mask[b] = 1;
                    }
                }
                if (r.bLast()) break;
                p = dbrec_next_addr(r);
            }
        }
    }
    return mask ? count : found;
}

// Returns 1 with a key, 0 at the end. key_out gets no terminating zero, so klen is needed to read
// it. A store or delete between calls ends the walk, because it invalidates the position.
int db_next(const uint8_t *prefix, int plen, uint8_t *key_out, int *klen) {
    if (plen < 1 || !g_it.begun || !prefix) return DB_BAD_KEY;
    if (g_it.current == INVALID) return 0;
    DbRecord r;
    r.Read(g_it.current);
    // Keys with a common prefix stand together, so the first one that differs ends the walk.
    if (prefix[0] != g_it.first || !tail_begins(r, prefix, plen)) {
        g_it.current = INVALID;
        return 0;
    }
    int n = r.iKeyLen();
    if (key_out) {
        key_out[0] = g_it.first;
        memcpy(key_out + 1, r.KeyTail(), size_t(n - 1));
    }
    if (klen) *klen = n;
    g_it.last = g_it.current;
    g_it.current = r.bLast() ? INVALID : dbrec_next_addr(r);
    return 1;
}

// Finds the next record whose message starts like the given text and returns how many characters
// agree, 0 when there are no more. Set *klen to -1 to start over. After a store or delete, calls
// for the same area return 0 until restarted.
int db_match_next(int area, uint8_t *key_out, int *klen, const char *upper, const char *lower) {
    if (!area_ok(area) || area == NB_AREA) {
        ASSERT_TEXT(false, "FALSE && \"bogus match area\"");
        return -3;
    }
    if (!g_main_block || !upper || !lower || !klen) return 0;
    LockHold hold(database_lock());
    if (*klen == -1 || g_match.area != area) {
        g_match.valid = true;
        g_match.area = area;
        g_match.group = g_start[area];
        g_match.record = INVALID;
    }
    if (!g_match.valid) return 0;
    int tlen = int(strlen(upper));
    int llen = int(strlen(lower));
    if (tlen > DB_MAX_MESSAGE) tlen = DB_MAX_MESSAGE;
    uint8_t *data = static_cast<uint8_t *>(buf_get(121, size_t(tlen) + 2));
    if (!data) {
        ASSERT_TEXT(false, "RecData");
        return 0;
    }
    int result = 0;
    MainLink ml;
    DbRecord r;
    for (;;) {
        ml.Read(g_match.group);
        if (ml.bEndOfList() || tlen == 0) break;
        uint8_t *p = g_match.record != INVALID ? g_match.record : mainlink_first_record(ml);
        r.Read(p);
        // The cursor moves on before the comparison, so the next call resumes behind this record
        // whether or not it matches.
        if (r.bLast()) {
            g_match.group = ml.Next();
            g_match.record = INVALID;
        } else {
            g_match.record = dbrec_next_addr(r);
        }
        int n = dbrec_copy_message(r, data, tlen);
        // The copy has already put the dropped space into data but left it out of its count; here
        // it joins the comparison.
        if (n < tlen && r.bSpaceDropped()) n++;
        // Each character may match either spelling. With HELLO and hello, the message Help agrees
        // in 3 characters. Past the end of a shorter lower, only upper is compared.
        int same = 0;
        while (same < n && (data[same] == uint8_t(upper[same]) ||
                            (same < llen && data[same] == uint8_t(lower[same]))))
            same++;
        if (same > 0) {
            int k = r.iKeyLen();
            if (key_out) {
                key_out[0] = ml.FirstByte();
                memcpy(key_out + 1, r.KeyTail(), size_t(k - 1));
            }
            *klen = k;
            result = same;
            break;
        }
    }
    buf_free(&data);
    return result;
}
