// The standard's Huffman codebooks: per book the code lengths of all symbols, then their codes.
#pragma once

constexpr int kHuffTModeBooks = 4;  // transient mode, by TMODE
constexpr int kHuffTModeLevels = 4;
extern const int kHuffTMode[kHuffTModeBooks * 2 * kHuffTModeLevels];
constexpr int kHuffAbitsBooks = 5;  // bit allocation, by ABITS - 1
constexpr int kHuffAbitsLevels = 12;
extern const int kHuffAbits[kHuffAbitsBooks * 2 * kHuffAbitsLevels];
constexpr int kHuffScalesBooks = 5;  // scale-factor differences, zig-zag
constexpr int kHuffScalesLevels = 129;
extern const int kHuffScales[kHuffScalesBooks * 2 * kHuffScalesLevels];
constexpr int kHuffQ3Books = 1;  // 3-level quantiser indexes, zig-zag
constexpr int kHuffQ3Levels = 3;
extern const int kHuffQ3[kHuffQ3Books * 2 * kHuffQ3Levels];
constexpr int kHuffQ5Books = 3;  // 5-level quantiser indexes, zig-zag
constexpr int kHuffQ5Levels = 5;
extern const int kHuffQ5[kHuffQ5Books * 2 * kHuffQ5Levels];
constexpr int kHuffQ7Books = 3;  // 7-level quantiser indexes, zig-zag
constexpr int kHuffQ7Levels = 7;
extern const int kHuffQ7[kHuffQ7Books * 2 * kHuffQ7Levels];
constexpr int kHuffQ9Books = 3;  // 9-level quantiser indexes, zig-zag
constexpr int kHuffQ9Levels = 9;
extern const int kHuffQ9[kHuffQ9Books * 2 * kHuffQ9Levels];
constexpr int kHuffQ13Books = 3;  // 13-level quantiser indexes, zig-zag
constexpr int kHuffQ13Levels = 13;
extern const int kHuffQ13[kHuffQ13Books * 2 * kHuffQ13Levels];
constexpr int kHuffQ17Books = 7;  // 17-level quantiser indexes, zig-zag
constexpr int kHuffQ17Levels = 17;
extern const int kHuffQ17[kHuffQ17Books * 2 * kHuffQ17Levels];
constexpr int kHuffQ25Books = 7;  // 25-level quantiser indexes, zig-zag
constexpr int kHuffQ25Levels = 25;
extern const int kHuffQ25[kHuffQ25Books * 2 * kHuffQ25Levels];
constexpr int kHuffQ33Books = 7;  // 33-level quantiser indexes, zig-zag
constexpr int kHuffQ33Levels = 33;
extern const int kHuffQ33[kHuffQ33Books * 2 * kHuffQ33Levels];
constexpr int kHuffQ65Books = 7;  // 65-level quantiser indexes, zig-zag
constexpr int kHuffQ65Levels = 65;
extern const int kHuffQ65[kHuffQ65Books * 2 * kHuffQ65Levels];
constexpr int kHuffQ129Books = 7;  // 129-level quantiser indexes, zig-zag
constexpr int kHuffQ129Levels = 129;
extern const int kHuffQ129[kHuffQ129Books * 2 * kHuffQ129Levels];
