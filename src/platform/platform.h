#pragma once
// Everything the program reaches of DOS, the BIOS and PC hardware: one reference per kind.

#include "platform/cmos.h"
#include "platform/disk.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/video.h"

namespace kova {

struct Platform {
    Dos& dos;
    DiskServices& disk;
    Video& video;
    Keyboard& keyboard;
    Printer& printer;
    Cmos& cmos;
};

}  // namespace kova
