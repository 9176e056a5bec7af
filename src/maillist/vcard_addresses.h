// Addresses from vCard files (2.1, 3.0 and 4.0), as address books write them.
#pragma once
#include <string_view>

#include "maillist/imported_address.h"

// Reads a vCard file (one or more cards): FN or N, ORG, the preferred (else the first) ADR.
ImportResult read_vcard_addresses(std::string_view bytes);
