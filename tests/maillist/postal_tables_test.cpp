// The postal tables against entries of the published standard and prefix list.
#include <gtest/gtest.h>

#include <string>

#include "maillist/postal_tables.h"

namespace {

// An address word and its standard abbreviation; an empty standard means the word is in no table.
struct WordRow {
    const char* name;
    const char* word;
    const char* standard;
};

class StandardWords : public testing::TestWithParam<WordRow> {};

// The self-lookup is skipped for an empty standard, because the empty string is not a word of the
// tables.
TEST_P(StandardWords, EverySpellingGivesTheStandardAbbreviation) {
    const WordRow& row = GetParam();
    EXPECT_EQ(standard_address_word(row.word), row.standard) << row.word;
    // The standard abbreviation stands for itself.
    if (row.standard[0] != '\0') {
        EXPECT_EQ(standard_address_word(row.standard), row.standard);
    }
}

// Several spellings give one abbreviation; for example, MISSION and MISSN both give MSN. Lookup
// does not fold case, so "street" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Published, StandardWords,
    testing::Values(
        WordRow{"street", "STREET", "ST"}, WordRow{"street_str", "STR", "ST"},
        WordRow{"avenue", "AVENUE", "AVE"}, WordRow{"avenue_av", "AV", "AVE"},
        WordRow{"boulevard", "BOULEVARD", "BLVD"}, WordRow{"parkway", "PARKWY", "PKWY"},
        WordRow{"expressway", "EXPRESSWAY", "EXPY"}, WordRow{"turnpike", "TURNPIKE", "TPKE"},
        WordRow{"crossing", "CROSSING", "XING"}, WordRow{"heights", "HEIGHTS", "HTS"},
        WordRow{"key_suffix", "KEY", "KY"}, WordRow{"suite", "SUITE", "STE"},
        WordRow{"apartment", "APARTMENT", "APT"}, WordRow{"building", "BUILDING", "BLDG"},
        WordRow{"penthouse", "PENTHOUSE", "PH"}, WordRow{"floor", "FLOOR", "FL"},
        WordRow{"northwest", "NORTHWEST", "NW"}, WordRow{"north", "NORTH", "N"},
        WordRow{"mission", "MISSION", "MSN"}, WordRow{"mission_missn", "MISSN", "MSN"},
        WordRow{"plain_word", "OAK", ""}, WordRow{"lower_case_is_not_read", "street", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// standard_address_word covers suffixes, units and directionals, while each of these three
// functions answers only from its own table. SUITE is a unit only, and STREET a suffix only.
TEST(StandardWords, SuffixUnitAndDirectionalTablesAreApart) {
    EXPECT_EQ(standard_suffix("SUITE"), "");
    EXPECT_EQ(standard_unit("SUITE"), "STE");
    EXPECT_EQ(standard_unit("STREET"), "");
    EXPECT_EQ(standard_directional("SOUTHEAST"), "SE");
    EXPECT_EQ(standard_directional("AVENUE"), "");
}

// A three-digit ZIP prefix and the state it belongs to.
struct PrefixRow {
    const char* name;
    int prefix;
    const char* state;
};

class ZipPrefixes : public testing::TestWithParam<PrefixRow> {};

// The prefix fits its own state and no other. CA stands in as the other state when the row's own
// state is WY, so the two always differ.
TEST_P(ZipPrefixes, PrefixBelongsToItsState) {
    const PrefixRow& row = GetParam();
    EXPECT_EQ(zip_prefix_state(row.prefix), row.state);
    EXPECT_TRUE(zip_prefix_fits_state(row.prefix, row.state));
    EXPECT_FALSE(zip_prefix_fits_state(row.prefix, row.state == std::string("WY") ? "CA" : "WY"));
}

// Some prefixes lie inside another state's range yet belong to their own state, such as 055 for MA
// and 733 for TX. These are checked as single prefixes.
INSTANTIATE_TEST_SUITE_P(
    Published, ZipPrefixes,
    testing::Values(PrefixRow{"holtsville_ny", 5, "NY"}, PrefixRow{"pittsfield_ma", 12, "MA"},
                    PrefixRow{"andover_ma_in_vermont_range", 55, "MA"},
                    PrefixRow{"new_york", 100, "NY"}, PrefixRow{"washington_dc", 200, "DC"},
                    PrefixRow{"chicago", 606, "IL"},
                    PrefixRow{"texarkana_tx_in_oklahoma_range", 733, "TX"},
                    PrefixRow{"austin", 787, "TX"}, PrefixRow{"el_paso", 885, "TX"},
                    PrefixRow{"cheyenne", 820, "WY"}, PrefixRow{"beverly_hills", 902, "CA"},
                    PrefixRow{"anchorage", 995, "AK"}),
    [](const auto& row) { return std::string(row.param.name); });

// Codes beyond the fifty states, such as PR and AE, count as state abbreviations. A three-letter
// code does not.
TEST(ZipPrefixes, StatesAndUnusedPrefixes) {
    EXPECT_TRUE(is_state_abbreviation("NY"));
    EXPECT_TRUE(is_state_abbreviation("PR"));
    EXPECT_TRUE(is_state_abbreviation("AE"));
    EXPECT_FALSE(is_state_abbreviation("XX"));
    EXPECT_FALSE(is_state_abbreviation("ILL"));
    // No state uses 000: nothing to say against any state.
    EXPECT_EQ(zip_prefix_state(0), "");
    // A prefix with no state gives no objection, so any state fits it.
    EXPECT_TRUE(zip_prefix_fits_state(0, "NY"));
    // Prefixes several places share fit each of them.
    EXPECT_TRUE(zip_prefix_fits_state(969, "GU"));
    EXPECT_TRUE(zip_prefix_fits_state(969, "MP"));
    EXPECT_FALSE(zip_prefix_fits_state(969, "HI"));
}

}  // namespace
