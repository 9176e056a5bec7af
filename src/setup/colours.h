// The screen's colours as the setup gives them, and the white-on-red of alarm messages.
#pragma once
#include "ui/windows.h"

// The setup's four screen colours (text, text background, screen fill colour and pattern) into
// the toolkit's ui_style.
void use_setup_colours();

// What comes back when an alarm message is left: the colours shown before it, or the setup's.
enum class AfterAlarm { colours_before, setup_colours };

// White on red while the guard lives; on every way out, a break included, the colours named by
// `after` come back.
class [[nodiscard]] AlarmColours {
public:
    explicit AlarmColours(AfterAlarm after);

private:
    KeepColours kept_;
};
