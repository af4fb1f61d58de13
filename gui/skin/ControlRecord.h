// The description of one control of a skin-driven editor: place, parameter, bitmaps and texts.
#pragma once

#include <cstdint>

struct ControlRecord {
    int32_t x = 0, y = 0;
    int32_t width = -1, height = -1;  // -1: taken from a bitmap
    int32_t tag = 0;                  // the record's index
    int32_t parameter = -1;           // below 0: none
    int32_t backgroundId = -1, handleId = -1;
    int32_t groupValue = -1;  // -1: none; else the plain value a click selects
    int32_t fontSize = 0;
    int32_t container = -1;  // below 0: the frame
    int32_t handleOverId = -1, backgroundOverId = -1;
    float extra1 = 0.0f, extra2 = 0.0f;
    char group[64] = {};
    char text[64] = {};
    char kind[64] = {};
    char style[128] = {};
    char fgColor[32] = {};
    char bgColor[32] = {};
    bool normalized = true;  // the control's value is the parameter's normalised value
    bool polled = false;     // idle refreshes the control from the model
};
