// Numbered windows, framed boxes, saved backgrounds and one-line message boxes.
#pragma once

// A centred (placed 0) or placed one-line message box on text row `row`; with save 1 its
// background is pushed on the message stack so that close_message() puts it back.
void show_message(int col, int row, int placed, const char* text, int save);
void close_message();
void show_warning(const char* text);

// Every text shown by show_message or show_warning is also handed to this listener (when set):
// print-only runs write messages to standard error, tests read them.
using MessageListener = void (*)(const char* text);
void set_message_listener(MessageListener listener);
