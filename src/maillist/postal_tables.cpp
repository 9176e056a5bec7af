/*
 * Turns address words into standard abbreviations and checks states against ZIP code prefixes.
 * Each of the three spelling tables (street suffixes, unit designators, directionals) is split
 * into a hash map from every spelling to its standard form. Each map is built once, on the first
 * lookup through its own function. standard_address_word tries the three maps in a fixed order.
 * State codes are a plain list checked one by one, and a table of inclusive 3-digit prefix ranges
 * names the states that use a prefix. Every comparison is exact, so words must already be
 * uppercase to match.
 */
#include "maillist/postal_tables.h"

#include <string>
#include <unordered_map>

namespace {

// A standard abbreviation and every spelling that stands for it, the full word included.
struct Spellings {
    // Points at a string literal, so the string_view values the maps hand out stay valid for the
    // whole run.
    const char* standard;
    // Words are split at each space, and every word listed is keyed to standard; the standard form
    // matches only when it is listed here too.
    const char* words;  // separated by spaces
};

// Street suffixes: the primary names, their common spellings and the standard abbreviation.
const Spellings street_suffixes[] = {
    {"ALY", "ALLEE ALLEY ALLY ALY"},
    {"ANX", "ANEX ANNEX ANNX ANX"},
    {"ARC", "ARC ARCADE"},
    {"AVE", "AV AVE AVEN AVENU AVENUE AVN AVNUE"},
    {"BYU", "BAYOO BAYOU BYU"},
    {"BCH", "BCH BEACH"},
    {"BND", "BEND BND"},
    {"BLF", "BLF BLUF BLUFF"},
    {"BLFS", "BLFS BLUFFS"},
    {"BTM", "BOT BTM BOTTM BOTTOM"},
    {"BLVD", "BLVD BOUL BOULEVARD BOULV"},
    {"BR", "BR BRNCH BRANCH"},
    {"BRG", "BRDGE BRG BRIDGE"},
    {"BRK", "BRK BROOK"},
    {"BRKS", "BRKS BROOKS"},
    {"BG", "BG BURG"},
    {"BGS", "BGS BURGS"},
    {"BYP", "BYP BYPA BYPAS BYPASS BYPS"},
    {"CP", "CAMP CP CMP"},
    {"CYN", "CANYN CANYON CNYN CYN"},
    {"CPE", "CAPE CPE"},
    {"CSWY", "CAUSEWAY CAUSWA CSWY"},
    {"CTR", "CEN CENT CENTER CENTR CENTRE CNTER CNTR CTR"},
    {"CTRS", "CENTERS CTRS"},
    {"CIR", "CIR CIRC CIRCL CIRCLE CRCL CRCLE"},
    {"CIRS", "CIRCLES CIRS"},
    {"CLF", "CLF CLIFF"},
    {"CLFS", "CLFS CLIFFS"},
    {"CLB", "CLB CLUB"},
    {"CMN", "CMN COMMON"},
    {"CMNS", "CMNS COMMONS"},
    {"COR", "COR CORNER"},
    {"CORS", "CORNERS CORS"},
    {"CRSE", "COURSE CRSE"},
    {"CT", "COURT CT"},
    {"CTS", "COURTS CTS"},
    {"CV", "COVE CV"},
    {"CVS", "COVES CVS"},
    {"CRK", "CREEK CRK"},
    {"CRES", "CRESCENT CRES CRSENT CRSNT"},
    {"CRST", "CREST CRST"},
    {"XING", "CROSSING CRSSNG XING"},
    {"XRD", "CROSSROAD XRD"},
    {"XRDS", "CROSSROADS XRDS"},
    {"CURV", "CURVE CURV"},
    {"DL", "DALE DL"},
    {"DM", "DAM DM"},
    {"DV", "DIV DIVIDE DV DVD"},
    {"DR", "DR DRIV DRIVE DRV"},
    {"DRS", "DRIVES DRS"},
    {"EST", "EST ESTATE"},
    {"ESTS", "ESTATES ESTS"},
    {"EXPY", "EXP EXPR EXPRESS EXPRESSWAY EXPW EXPY"},
    {"EXT", "EXT EXTENSION EXTN EXTNSN"},
    {"EXTS", "EXTENSIONS EXTS"},
    {"FALL", "FALL"},
    {"FLS", "FALLS FLS"},
    {"FRY", "FERRY FRRY FRY"},
    {"FLD", "FIELD FLD"},
    {"FLDS", "FIELDS FLDS"},
    {"FLT", "FLAT FLT"},
    {"FLTS", "FLATS FLTS"},
    {"FRD", "FORD FRD"},
    {"FRDS", "FORDS FRDS"},
    {"FRST", "FOREST FORESTS FRST"},
    {"FRG", "FORG FORGE FRG"},
    {"FRGS", "FORGES FRGS"},
    {"FRK", "FORK FRK"},
    {"FRKS", "FORKS FRKS"},
    {"FT", "FORT FRT FT"},
    {"FWY", "FREEWAY FREEWY FRWAY FRWY FWY"},
    {"GDN", "GARDEN GARDN GRDEN GRDN GDN"},
    {"GDNS", "GARDENS GDNS GRDNS"},
    {"GTWY", "GATEWAY GATEWY GATWAY GTWAY GTWY"},
    {"GLN", "GLEN GLN"},
    {"GLNS", "GLENS GLNS"},
    {"GRN", "GREEN GRN"},
    {"GRNS", "GREENS GRNS"},
    {"GRV", "GROV GROVE GRV"},
    {"GRVS", "GROVES GRVS"},
    {"HBR", "HARB HARBOR HARBR HBR HRBOR"},
    {"HBRS", "HARBORS HBRS"},
    {"HVN", "HAVEN HVN"},
    {"HTS", "HEIGHTS HT HTS"},
    {"HWY", "HIGHWAY HIGHWY HIWAY HIWY HWAY HWY"},
    {"HL", "HILL HL"},
    {"HLS", "HILLS HLS"},
    {"HOLW", "HLLW HOLLOW HOLLOWS HOLW HOLWS"},
    {"INLT", "INLET INLT"},
    {"IS", "IS ISLAND ISLND"},
    {"ISS", "ISLANDS ISLNDS ISS"},
    {"ISLE", "ISLE ISLES"},
    {"JCT", "JCT JCTION JCTN JUNCTION JUNCTN JUNCTON"},
    {"JCTS", "JCTNS JCTS JUNCTIONS"},
    {"KY", "KEY KY"},
    {"KYS", "KEYS KYS"},
    {"KNL", "KNL KNOL KNOLL"},
    {"KNLS", "KNLS KNOLLS"},
    {"LK", "LK LAKE"},
    {"LKS", "LKS LAKES"},
    {"LAND", "LAND"},
    {"LNDG", "LANDING LNDG LNDNG"},
    {"LN", "LANE LN"},
    {"LGT", "LGT LIGHT"},
    {"LGTS", "LIGHTS LGTS"},
    {"LF", "LF LOAF"},
    {"LCK", "LCK LOCK"},
    {"LCKS", "LCKS LOCKS"},
    {"LDG", "LDG LDGE LODG LODGE"},
    {"LOOP", "LOOP LOOPS"},
    {"MALL", "MALL"},
    {"MNR", "MNR MANOR"},
    {"MNRS", "MANORS MNRS"},
    {"MDW", "MEADOW"},
    {"MDWS", "MDW MDWS MEADOWS MEDOWS"},
    {"MEWS", "MEWS"},
    {"ML", "MILL ML"},
    {"MLS", "MILLS MLS"},
    {"MSN", "MISSION MISSN MSSN MSN"},
    {"MTWY", "MOTORWAY MTWY"},
    {"MT", "MNT MT MOUNT"},
    {"MTN", "MNTAIN MNTN MOUNTAIN MOUNTIN MTIN MTN"},
    {"MTNS", "MNTNS MOUNTAINS MTNS"},
    {"NCK", "NCK NECK"},
    {"ORCH", "ORCH ORCHARD ORCHRD"},
    {"OVAL", "OVAL OVL"},
    {"OPAS", "OVERPASS OPAS"},
    {"PARK", "PARK PRK PARKS"},
    {"PKWY", "PARKWAY PARKWY PKWAY PKWY PKY PARKWAYS PKWYS"},
    {"PASS", "PASS"},
    {"PSGE", "PASSAGE PSGE"},
    {"PATH", "PATH PATHS"},
    {"PIKE", "PIKE PIKES"},
    {"PNE", "PINE PNE"},
    {"PNES", "PINES PNES"},
    {"PL", "PL PLACE"},
    {"PLN", "PLAIN PLN"},
    {"PLNS", "PLAINS PLNS"},
    {"PLZ", "PLAZA PLZ PLZA"},
    {"PT", "POINT PT"},
    {"PTS", "POINTS PTS"},
    {"PRT", "PORT PRT"},
    {"PRTS", "PORTS PRTS"},
    {"PR", "PR PRAIRIE PRR"},
    {"RADL", "RAD RADIAL RADIEL RADL"},
    {"RAMP", "RAMP"},
    {"RNCH", "RANCH RANCHES RNCH RNCHS"},
    {"RPD", "RAPID RPD"},
    {"RPDS", "RAPIDS RPDS"},
    {"RST", "REST RST"},
    {"RDG", "RDG RDGE RIDGE"},
    {"RDGS", "RDGS RIDGES"},
    {"RIV", "RIV RIVER RVR RIVR"},
    {"RD", "RD ROAD"},
    {"RDS", "ROADS RDS"},
    {"RTE", "ROUTE RTE"},
    {"ROW", "ROW"},
    {"RUE", "RUE"},
    {"RUN", "RUN"},
    {"SHL", "SHL SHOAL"},
    {"SHLS", "SHLS SHOALS"},
    {"SHR", "SHOAR SHORE SHR"},
    {"SHRS", "SHOARS SHORES SHRS"},
    {"SKWY", "SKYWAY SKWY"},
    {"SPG", "SPG SPNG SPRING SPRNG"},
    {"SPGS", "SPGS SPNGS SPRINGS SPRNGS"},
    {"SPUR", "SPUR SPURS"},
    {"SQ", "SQ SQR SQRE SQU SQUARE"},
    {"SQS", "SQRS SQUARES SQS"},
    {"STA", "STA STATION STATN STN"},
    {"STRA", "STRA STRAV STRAVEN STRAVENUE STRAVN STRVN STRVNUE"},
    {"STRM", "STREAM STREME STRM"},
    {"ST", "STREET STRT ST STR"},
    {"STS", "STREETS STS"},
    {"SMT", "SMT SUMIT SUMITT SUMMIT"},
    {"TER", "TER TERR TERRACE"},
    {"TRWY", "THROUGHWAY TRWY"},
    {"TRCE", "TRACE TRACES TRCE"},
    {"TRAK", "TRACK TRACKS TRAK TRK TRKS"},
    {"TRFY", "TRAFFICWAY TRFY"},
    {"TRL", "TRAIL TRAILS TRL TRLS"},
    {"TRLR", "TRAILER TRLR TRLRS"},
    {"TUNL", "TUNEL TUNL TUNLS TUNNEL TUNNELS TUNNL"},
    {"TPKE", "TRNPK TURNPIKE TURNPK TPKE"},
    {"UPAS", "UNDERPASS UPAS"},
    {"UN", "UN UNION"},
    {"UNS", "UNIONS UNS"},
    {"VLY", "VALLEY VALLY VLLY VLY"},
    {"VLYS", "VALLEYS VLYS"},
    {"VIA", "VDCT VIA VIADCT VIADUCT"},
    {"VW", "VIEW VW"},
    {"VWS", "VIEWS VWS"},
    {"VLG", "VILL VILLAG VILLAGE VILLG VILLIAGE VLG"},
    {"VLGS", "VILLAGES VLGS"},
    {"VL", "VILLE VL"},
    {"VIS", "VIS VIST VISTA VST VSTA"},
    {"WALK", "WALK WALKS"},
    {"WALL", "WALL"},
    {"WAY", "WY WAY"},
    {"WAYS", "WAYS"},
    {"WL", "WELL WL"},
    {"WLS", "WELLS WLS"},
};

// Secondary unit designators.
const Spellings unit_words[] = {
    {"APT", "APARTMENT APT"},  {"BSMT", "BASEMENT BSMT"},
    {"BLDG", "BUILDING BLDG"}, {"DEPT", "DEPARTMENT DEPT"},
    {"FL", "FLOOR FL"},        {"FRNT", "FRONT FRNT"},
    {"HNGR", "HANGAR HNGR"},   {"KEY", "KEY"},
    {"LBBY", "LOBBY LBBY"},    {"LOT", "LOT"},
    {"LOWR", "LOWER LOWR"},    {"OFC", "OFFICE OFC"},
    {"PH", "PENTHOUSE PH"},    {"PIER", "PIER"},
    {"REAR", "REAR"},          {"RM", "ROOM RM"},
    {"SIDE", "SIDE"},          {"SLIP", "SLIP"},
    {"SPC", "SPACE SPC"},      {"STOP", "STOP"},
    {"STE", "SUITE STE"},      {"TRLR", "TRAILER TRLR"},
    {"UNIT", "UNIT"},          {"UPPR", "UPPER UPPR"},
};

// Each direction, as full word or abbreviation, maps to its abbreviation: NORTHEAST and NE both
// give NE.
const Spellings directionals[] = {
    {"N", "NORTH N"},       {"S", "SOUTH S"},       {"E", "EAST E"},        {"W", "WEST W"},
    {"NE", "NORTHEAST NE"}, {"NW", "NORTHWEST NW"}, {"SE", "SOUTHEAST SE"}, {"SW", "SOUTHWEST SW"},
};

using WordTable = std::unordered_map<std::string, std::string_view>;

// Builds one map from a whole table, with every word of every row as a key and that row's standard
// as its value. emplace keeps a key that already exists, so a word listed in two rows of one table
// keeps the standard of the earlier row.
template <size_t N>
WordTable make_table(const Spellings (&rows)[N]) {
    WordTable table;
    for (const Spellings& row : rows) {
        const std::string_view words = row.words;
        size_t at = 0;
        // at moves past each space. After the last word, end is words.size() and at becomes size +
        // 1, which ends the loop. For "ARC ARCADE", ARC is taken from 0 to 3 and ARCADE from 4 to
        // the end.
        while (at < words.size()) {
            size_t end = words.find(' ', at);
            if (end == std::string_view::npos) end = words.size();
            table.emplace(std::string(words.substr(at, end - at)), row.standard);
            at = end + 1;
        }
    }
    return table;
}

std::string_view look_up(const WordTable& table, std::string_view word) {
    // The map's keys are std::string, so each lookup builds one from the word. An absent word
    // gives an empty view, which callers test with empty().
    const auto found = table.find(std::string(word));
    return found == table.end() ? std::string_view{} : found->second;
}

// Two-letter uppercase codes, matched exactly by is_state_abbreviation.
const char* const state_abbreviations[] = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA",
    "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM",
    "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA",
    "WV", "WI", "WY", "AS", "GU", "MP", "PR", "VI", "FM", "MH", "PW", "AA", "AE", "AP"};

// The 3-digit prefixes of each state, as ranges; a prefix some states share stands in a row of
// each.
struct PrefixRange {
    // first and last are both inclusive 3-digit prefixes.
    int first;
    int last;
    const char* state;
};
// Rows run by ascending first prefix. A prefix shared by several states has one row per state,
// next to each other, and zip_prefix_state returns the first of them. A prefix in no row, such as
// 269 between the WV and NC rows, belongs to no state here.
const PrefixRange zip_prefixes[] = {
    {5, 5, "NY"},     {6, 7, "PR"},     {8, 8, "VI"},     {9, 9, "PR"},     {10, 27, "MA"},
    {28, 29, "RI"},   {30, 38, "NH"},   {39, 49, "ME"},   {50, 54, "VT"},   {55, 55, "MA"},
    {56, 59, "VT"},   {60, 69, "CT"},   {70, 89, "NJ"},   {90, 98, "AE"},   {100, 149, "NY"},
    {150, 196, "PA"}, {197, 199, "DE"}, {200, 200, "DC"}, {201, 201, "VA"}, {202, 205, "DC"},
    {206, 219, "MD"}, {220, 246, "VA"}, {247, 268, "WV"}, {270, 289, "NC"}, {290, 299, "SC"},
    {300, 319, "GA"}, {320, 339, "FL"}, {340, 340, "AA"}, {341, 349, "FL"}, {350, 369, "AL"},
    {370, 385, "TN"}, {386, 397, "MS"}, {398, 399, "GA"}, {400, 427, "KY"}, {430, 459, "OH"},
    {460, 479, "IN"}, {480, 499, "MI"}, {500, 528, "IA"}, {530, 549, "WI"}, {550, 567, "MN"},
    {569, 569, "DC"}, {570, 577, "SD"}, {580, 588, "ND"}, {590, 599, "MT"}, {600, 629, "IL"},
    {630, 658, "MO"}, {660, 679, "KS"}, {680, 693, "NE"}, {700, 714, "LA"}, {716, 729, "AR"},
    {730, 731, "OK"}, {733, 733, "TX"}, {734, 749, "OK"}, {750, 799, "TX"}, {800, 816, "CO"},
    {820, 831, "WY"}, {832, 838, "ID"}, {840, 847, "UT"}, {850, 865, "AZ"}, {870, 884, "NM"},
    {885, 885, "TX"}, {889, 898, "NV"}, {900, 961, "CA"}, {962, 966, "AP"}, {967, 968, "HI"},
    {967, 967, "AS"}, {969, 969, "GU"}, {969, 969, "MP"}, {969, 969, "FM"}, {969, 969, "MH"},
    {969, 969, "PW"}, {970, 979, "OR"}, {980, 994, "WA"}, {995, 999, "AK"},
};

}  // namespace

std::string_view standard_suffix(std::string_view word) {
    // A function-local static, built once on the first call and, under C++11 rules, once even when
    // threads call at the same time; later calls only look up.
    static const WordTable table = make_table(street_suffixes);
    return look_up(table, word);
}

std::string_view standard_unit(std::string_view word) {
    // The same once-built map, for unit designators.
    static const WordTable table = make_table(unit_words);
    return look_up(table, word);
}

std::string_view standard_directional(std::string_view word) {
    // The same once-built map, for directionals.
    static const WordTable table = make_table(directionals);
    return look_up(table, word);
}

// Tries directionals, then street suffixes, then unit designators. The first map holding the word
// gives its standard, and an empty view means none holds it.
std::string_view standard_address_word(std::string_view word) {
    // A word in two tables (KEY, TRAILER) takes its street suffix form, so that both of its
    // spellings meet.
    std::string_view s = standard_directional(word);
    if (s.empty()) s = standard_suffix(word);
    if (s.empty()) s = standard_unit(word);
    return s;
}

bool is_state_abbreviation(std::string_view two_letters) {
    // A linear pass over the list. A view of any length but two never matches, nor does a
    // lowercase code.
    for (const char* state : state_abbreviations)
        if (two_letters == state) return true;
    return false;
}

std::string_view zip_prefix_state(int prefix) {
    // The first row covering the prefix wins: 967 gives HI rather than AS, and 969 gives GU. A
    // prefix in no row gives an empty view.
    for (const PrefixRange& range : zip_prefixes)
        if (prefix >= range.first && prefix <= range.last) return range.state;
    return {};
}

// True when any row covering the prefix names state, and also when no row covers it, so an unknown
// prefix rejects no state. With 969, PW fits and HI does not; with 269, every state fits.
bool zip_prefix_fits_state(int prefix, std::string_view state) {
    // Records whether any row covered the prefix at all.
    bool used = false;
    for (const PrefixRange& range : zip_prefixes) {
        if (prefix < range.first || prefix > range.last) continue;
        used = true;
        if (state == range.state) return true;
    }
    return !used;
}
