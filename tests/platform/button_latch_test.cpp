#include <gtest/gtest.h>

#include <string>

#include "platform/button_latch.h"

namespace {

// Each row: what happens to the button, as a string of steps, and what each reading answers.
// p press, r release, R a reading, i an idle step.
struct Row {
    const char* what;
    const char* steps;
    const char* readings;  // '1' down, '0' up, one per R
};

const Row rows[] = {
    {"1 press and release between two polls: seen down once", "prRiR", "10"},
    {"2 both readings of one poll agree after the release", "pRrRRiR", "1110"},
    {"3 held across idle steps", "pRiRiRrR", "1111"},
    {"4 released before any reading stays down until read", "priiR", "1"},
    {"5 a new press after the release starts again", "pRriRpR", "101"},
    {"6 release without a press changes nothing", "rRiR", "00"},
};

TEST(ButtonLatch, ReadingsFollowTheSteps) {
    for (const Row& row : rows) {
        platform::ButtonLatch b;
        std::string got;
        for (const char* s = row.steps; *s; ++s) {
            switch (*s) {
                case 'p': b.press(); break;
                case 'r': b.release(); break;
                case 'i': b.step(); break;
                case 'R': got += b.read() ? '1' : '0'; break;
            }
        }
        EXPECT_EQ(got, row.readings) << row.what;
    }
}

}  // namespace
