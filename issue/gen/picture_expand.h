// Writes out a constexpr std::array as the initialiser list of a plain C
// array, so that the constant tables of issue/data_*.cpp can be computed at
// compile time and still have the plain array types that engine/issue_data.h
// declares. QUORBIN_EXPAND_N(A, i) gives A[i], ..., A[i + N - 1] followed by commas.
#pragma once

#define QUORBIN_EXPAND_4(A, i) A[(i)], A[(i) + 1], A[(i) + 2], A[(i) + 3],
#define QUORBIN_EXPAND_16(A, i) \
    QUORBIN_EXPAND_4(A, i) QUORBIN_EXPAND_4(A, (i) + 4) QUORBIN_EXPAND_4(A, (i) + 8) QUORBIN_EXPAND_4(A, (i) + 12)
#define QUORBIN_EXPAND_64(A, i) \
    QUORBIN_EXPAND_16(A, i) QUORBIN_EXPAND_16(A, (i) + 16) QUORBIN_EXPAND_16(A, (i) + 32) QUORBIN_EXPAND_16(A, (i) + 48)
#define QUORBIN_EXPAND_256(A, i)                                                           \
    QUORBIN_EXPAND_64(A, i) QUORBIN_EXPAND_64(A, (i) + 64) QUORBIN_EXPAND_64(A, (i) + 128) \
        QUORBIN_EXPAND_64(A, (i) + 192)
#define QUORBIN_EXPAND_1024(A, i)                                                              \
    QUORBIN_EXPAND_256(A, i) QUORBIN_EXPAND_256(A, (i) + 256) QUORBIN_EXPAND_256(A, (i) + 512) \
        QUORBIN_EXPAND_256(A, (i) + 768)
