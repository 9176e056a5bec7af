// The mail list menu's address check: the whole list or the tagged records checked for the
// live setup's envelope and label stock, the report shown in the text viewer and kept as a file
// beside the list, and a record of the report opened in the browser at the person's word.
#pragma once
#include <cstdint>
#include <vector>

// 1 when the screen must be redrawn.
int check_mail_list_addresses();

// The record the browser opens first: the one typed, when the report names it, else nothing
// (0).
uint32_t record_to_open(const char* typed, const std::vector<uint32_t>& reported);
