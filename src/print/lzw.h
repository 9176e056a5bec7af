// LZW decompressor for the embedded bar-code font, and the matching encoder that made the stored
// stream. Codes are 9 to 14 bits wide, packed most significant bit first; 256 ends the data,
// 257 widens the codes by one bit, 258 starts a new dictionary, 259 upwards are strings.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

constexpr int lzw_end_code = 256;
constexpr int lzw_widen_code = 257;
constexpr int lzw_new_dictionary_code = 258;
constexpr int lzw_first_free_code = 259;
constexpr int lzw_table_size = 18041;
// Unwinding steps the decode stack holds (plus the string's first byte).
constexpr int lzw_stack_steps = 4000;

// Results of lzw_expand.
constexpr int lzw_finished = 1;        // the end code was reached
constexpr int lzw_stream_broken = 0;   // input ran out or a code made no sense before the end
constexpr int lzw_no_tables = -4;      // lzw_allocate was not called (or failed)
constexpr int lzw_out_of_memory = -2;  // result of lzw_allocate

// Takes the three tables (about 88 KB) for one expansion: 0, or -2 when memory is short.
int lzw_allocate();
void lzw_release();
// Stands in for the free-memory query of a small machine: allocations beyond this many bytes
// fail (negative: no limit). Lets the out-of-memory path be exercised.
void lzw_set_memory_limit(long bytes);
// Run state back to start-up: no tables held, no memory limit.
void reset_lzw_state();

// read_byte gives the next stored byte, or -1 after the last; write_byte takes each output byte.
// A damaged stream never writes past the decode stack: a string longer than the stack, a code
// that is neither defined nor the next one, or running out of input ends the expansion.
int lzw_expand(const std::function<int()>& read_byte,
               const std::function<void(uint8_t)>& write_byte);

// The encoder: its output expands back to input (not used by the running program).
std::vector<uint8_t> lzw_compress(std::span<const uint8_t> input);
